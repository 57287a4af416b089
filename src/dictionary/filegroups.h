#pragma once
// The definitions, one function per group of related files (see files_*.cpp).

#include "platform/data/definition.h"

#include <vector>

namespace dictionary {

using platform::data::FileDef;

std::vector<FileDef> documentFiles();
std::vector<FileDef> invoiceFiles();
std::vector<FileDef> productFiles();
std::vector<FileDef> partnerFiles();
std::vector<FileDef> codeListFiles();
std::vector<FileDef> eInvoiceFiles();
std::vector<FileDef> fiscalFiles();
std::vector<FileDef> exchangeFiles();
std::vector<FileDef> workFiles();
std::vector<FileDef> relationOnlyFiles();

// The document header and line layouts, which the work-order documents copy.
FileDef dokumentFile();
FileDef dokpromeFile();
// The stock layout, which the computed stock copies.
FileDef zalogaFile();

}  // namespace dictionary
