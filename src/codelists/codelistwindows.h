#pragma once
// The five small code lists of one shape: a list over one data file, which is also
// the code list's picker, and the form of one record that the list calls to add,
// change or delete it. Every list and form runs in its caller's context:
//
// | code list       | file     | list           | form           | lookup             |
// | cost centres    | SFSTRM   | BrowseSFSTRM   | UpdateSFSTRM   | costCentreLookup   |
// | currencies      | SFVALUTE | BrowseSFVALUTE | UpdateSFVALUTE | currencyLookup     |
// | units of measure| SFEM     | BrowseSFEM     | UpdateSFEM     | unitLookup         |
// | origins         | SFPOREKL | BrowseSFPOREKL | UpdateSFPOREKL | originLookup       |
// | tariff numbers  | SFTARIFE | BrowseSFTARIFE | UpdateSFTARIFE | tariffLookup       |
//
//     BrowseSFEM(context, Request::Select, [&](Response r) { ... });
// after Completed the chosen record is in the context's record buffer of the file; a
// form takes the picker as a lookup field on its own code field:
//     entryField("ARTIKLI:MERSKAENOTA", ...).withLookup(unitLookup("ARTIKLI:MERSKAENOTA"))
//
// The codes of these lists are not tied to the products and documents that carry
// them: a code in use may be deleted, and those records keep it.

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"

namespace codelists {

// The mode texts of the forms that show their mode in the title bar in the class
// library's English words: "View Record", "Adding a SFSTRM Record", "Changing a SFSTRM
// Record" for the label "SFSTRM".
void useEnglishModeTitles(platform::ui::FormDeclaration& form, const QString& label);

// Cost centres: numbered within the balance unit (a firm of APPINS); the form shows
// the firm's name beside the balance unit.
const platform::ui::ListDeclaration& browseSFSTRMList();
const platform::ui::FormDeclaration& updateSFSTRMForm();
platform::ui::LookupDeclaration costCentreLookup(QString target);
void BrowseSFSTRM(platform::ui::WindowContext& context, platform::ui::Request request, platform::ui::Continuation done);
void UpdateSFSTRM(platform::ui::WindowContext& context, platform::ui::Request request, platform::ui::Continuation done);

// Foreign currencies: the code is typed; code, mark and number of units required.
const platform::ui::ListDeclaration& browseSFVALUTEList();
const platform::ui::FormDeclaration& updateSFVALUTEForm();
platform::ui::LookupDeclaration currencyLookup(QString target);
void BrowseSFVALUTE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void UpdateSFVALUTE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

// Units of measure: numbered, unique name.
const platform::ui::ListDeclaration& browseSFEMList();
const platform::ui::FormDeclaration& updateSFEMForm();
platform::ui::LookupDeclaration unitLookup(QString target);
void BrowseSFEM(platform::ui::WindowContext& context, platform::ui::Request request, platform::ui::Continuation done);
void UpdateSFEM(platform::ui::WindowContext& context, platform::ui::Request request, platform::ui::Continuation done);

// Origins of goods: two independent D/N boxes; nothing required.
const platform::ui::ListDeclaration& browseSFPOREKLList();
const platform::ui::FormDeclaration& updateSFPOREKLForm();
platform::ui::LookupDeclaration originLookup(QString target);
void BrowseSFPOREKL(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void UpdateSFPOREKL(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

// Customs tariff numbers: nothing required.
const platform::ui::ListDeclaration& browseSFTARIFEList();
const platform::ui::FormDeclaration& updateSFTARIFEForm();
platform::ui::LookupDeclaration tariffLookup(QString target);
void BrowseSFTARIFE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void UpdateSFTARIFE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

}  // namespace codelists
