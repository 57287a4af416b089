#pragma once
// The partner code that a partner's records (contacts, accounts, contract) carry.

#include <cstdint>

#include <QStringView>

namespace platform::data {
class DataContext;
class FileAccess;
}  // namespace platform::data
namespace platform::ui {
class FormController;
}

namespace partners {

// A new record of a partner's file gets its owner: the code the calling list's range
// already put there (the partner form's lists hold the partner's stored code, never a
// code typed and not yet saved), else the code in the SFPARTN record buffer.
void primeOwner(platform::ui::FormController& form, QStringView codeField);

// Gives the records of `file` whose `codeField` holds `from` the code `to`; false (the
// layer's error in the file's lastError) when one cannot be written. Run it inside the
// caller's transaction.
bool moveOwner(platform::data::FileAccess& file, QStringView codeField, std::uint32_t from, std::uint32_t to);

// Deletes the records of `file` whose `codeField` holds `code`; false when one cannot be.
bool removeOwned(platform::data::FileAccess& file, QStringView codeField, std::uint32_t code);

}  // namespace partners
