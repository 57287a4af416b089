#pragma once
// BrowseEracPRIL " PREGLED PRILOG eRAČUNOV": the attachments of the e-invoice working
// data (eRACPRIL), opened by the e-invoice run after the e-invoice was written, and its
// form UpdateERACPRIL, which adds a file to that e-invoice.
//
// The list shows the attachments of every e-invoice in the working data. The two
// written with the e-invoice (1: its XML, 2: its PDF) are neither changed nor deleted;
// changing or deleting another asks first. Attachments of e-invoices of other
// workstations are shown only: the buttons do not change or delete them.
//
// The form takes the file through the file dialog (name, folder, format from the
// extension after the last dot). A name the e-bank does not take (anything but A-Z,
// a-z, digits, "_", "-" and ".") is warned about when chosen and refused at POTRDI; a
// folder or name longer than its field is refused when chosen instead of being cut.
//
// The list counts on from the e-invoice's highest attachment number when it opens: a
// new attachment takes the counter + 1, and every confirmed form (add, change, delete)
// moves the counter on by one. The number is taken in the transaction that adds the
// attachment, above any the e-invoice holds by then.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "invoices/einvoicerun.h"
#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

namespace platform::data {
class FileAccess;
}

namespace invoices {

inline const QString kAttachmentList = QStringLiteral("BrowseEracPRIL");
inline const QString kAttachmentForm = QStringLiteral("UpdateERACPRIL");
inline constexpr int kAttachmentNameLength = 100;
inline constexpr int kAttachmentFolderLength = 150;

// Whether the e-bank takes a file of this name: A-Z, a-z, digits, "_", "-", ".".
bool isAcceptedAttachmentName(const QString& name);
// The format of a file: the three characters after the last dot, in capitals ("" when
// the name has no dot).
QString attachmentFormat(const QString& fileName);
// The highest attachment number of e-invoice `identity` (0: none); the file's buffer
// and position stay as they were.
std::int32_t highestAttachment(platform::data::FileAccess& attachments, std::uint32_t identity);

// The list and its form for one e-invoice of a run.
class EInvoiceAttachments {
public:
    // `own`: the identities of this workstation's e-invoices in the working data (the
    // run's e-invoice counts as its own).
    EInvoiceAttachments(EInvoiceRun run, std::vector<std::uint32_t> own);
    EInvoiceAttachments(const EInvoiceAttachments&) = delete;  // the declarations call back into it
    EInvoiceAttachments& operator=(const EInvoiceAttachments&) = delete;
    // The identities this workstation's register holds for the working data of `context`.
    static std::vector<std::uint32_t> ownIdentities(platform::data::DataContext& context, const EInvoiceRun& run);

    const platform::ui::ListDeclaration& list() const { return list_; }
    // UpdateERACPRIL, the form the list calls.
    const platform::ui::FormDeclaration& form() const { return form_; }
    const EInvoiceRun& run() const { return run_; }
    bool isOwn(std::uint32_t identity) const;

    // The list's form call: the protection of records 1 and 2 and the question, then
    // UpdateERACPRIL.
    void callForm(platform::ui::WindowContext& context, platform::ui::Request request,
                  platform::ui::Continuation done);
    // The list opened: the counter starts at the e-invoice's highest attachment number.
    void opened(platform::data::FileAccess& attachments);

private:
    void declare();
    void chooseFile(platform::ui::FormController& form, int index);
    bool beforeWrite(platform::ui::FormController& form);
    bool writing(platform::ui::FormController& form, platform::ui::FormWrite what, const std::function<bool()>& write);
    std::int32_t nextNumber(platform::data::FileAccess& attachments) const;

    EInvoiceRun run_;
    std::vector<std::uint32_t> own_;
    platform::ui::ListDeclaration list_;
    platform::ui::FormDeclaration form_;
};

// BrowseEracPRIL over the attachments of run.identity; `done` when the list closes,
// with run.lastAttachment the list's counter.
void BrowseEracPRIL(platform::ui::WindowContext& context, EInvoiceRun run, std::function<void(EInvoiceRun)> done);

}  // namespace invoices
