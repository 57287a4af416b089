#pragma once
// "Kupec <->" of the delivery-note lists: another customer for the highlighted note,
// and for the invoice it was transferred into.
//
// Before the window, on the note and its invoice as stored:
// - a closed note (dated on or before its warehouse's closed-to date) is refused; a
//   booked one ("Z") is not;
// - a linked note asks whether the invoice changes too (No preselected); the invoice is
//   found by its own identity (RACUNI:STEVILKAKLJUC: a bulk invoice lies in the main
//   warehouse); an invoice confirmed at the tax authority (EOR) or dated in its
//   warehouse's closed period is refused, a printed one warned about; when the invoice
//   was made of further notes, the question names them and Yes changes them all.
// MenjavaKupca " SPREMEMBA KUPCA" shows the old customer and starts with no new one;
// "V redu" needs an existing partner (typed by name or picked in BrowseSFPARTN).
// A customer who is not a VAT payer cannot take notes with reverse-charge lines
// (" OBRNJENA DAVČNA OBVEZNOST").
//
// The invoice and the notes get the new customer and status (SFPARTN:DDV) in one
// transaction, each read again there; any failure leaves all of them as they were.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "delivery/noterecords.h"
#include "invoices/invoicerecords.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

class QLabel;
class QLineEdit;

namespace delivery {

class NoteList;

namespace customerchange {
inline const QString kButton = QStringLiteral("Kupec <->");
inline const QString kTip = QStringLiteral("Zamenjava kupca na dobavnici (in računu)");
inline const QString kProcedure = QStringLiteral("MenjavaKupca");
inline const QString kTitle = QStringLiteral(" SPREMEMBA KUPCA");
inline const QString kClosedTitle = QStringLiteral("OBVESTILO");
inline const QString kClosed = QStringLiteral(" Dokument je že zaključen, |zato ga ne moreš spreminjati !");
inline const QString kLinkedTitle = QStringLiteral("OPOZORILO");
inline const QString kStoppedTitle = QStringLiteral(" OBVESTILO");
inline const QString kStopped = QStringLiteral(" Prekinitev zamenjave kupca na dobavnici (in računu). ");
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kPrinted =
    QStringLiteral(" Izpisanega računa ni priporočljivo spreminjati, sploh pa ne brisati !|| Delate na lastno odgovornost.");
inline const QString kNoCustomer = QStringLiteral(" Izberite novega kupca !");
QString linkedQuestion(std::int32_t invoice);
}  // namespace customerchange

// What is to change: the note, and the invoice with all its notes when included.
struct CustomerChangePlan {
    NoteId note;
    std::uint32_t oldPartner = 0;
    std::optional<invoices::InvoiceId> invoice;  // included in the change
    std::vector<NoteId> notes;                   // the notes to change: the note first
};

struct CustomerChangeResult {
    bool ok = false;
    QString title;
    QString text;
    void show(QWidget* parent = nullptr) const;
};

// The change of `plan` to partner `partner` (status its SFPARTN:DDV), one transaction.
CustomerChangeResult changeCustomer(platform::data::DataContext& data, const CustomerChangePlan& plan,
                                    std::uint32_t partner);

// MenjavaKupca without its widgets.
class MenjavaKupca : public std::enable_shared_from_this<MenjavaKupca> {
public:
    MenjavaKupca(platform::ui::WindowContext& context, std::uint32_t oldCode, QString oldName);
    ~MenjavaKupca();
    MenjavaKupca(const MenjavaKupca&) = delete;
    MenjavaKupca& operator=(const MenjavaKupca&) = delete;

    static MenjavaKupca* topmost(const platform::ui::WindowContext& context);
    platform::ui::WindowContext& context() const { return context_; }

    // `done` gets the chosen partner (nothing after "Prekliči").
    void open(std::function<void(std::optional<std::uint32_t>)> done);

    std::uint32_t oldCode() const { return oldCode_; }
    QString oldName() const { return oldName_; }
    std::uint32_t newCode() const { return newCode_; }
    QString newName() const { return newName_; }

    // A name typed: the first partner of that name or after it (by SFPARTN:NAZIVKLJUC).
    void typeName(const QString& text);
    // The picker BrowseSFPARTN; `done` runs when it closed.
    void pick(platform::ui::Continuation done = {});
    // "V redu": refused (its message) without an existing partner.
    void confirm();
    // "Prekliči" and the close box.
    void cancel();
    bool isOpen() const { return open_; }

    platform::ui::WindowProcedure picker;  // empty: BrowseSFPARTN
    std::function<void()> changed;
    std::function<void()> closed;

private:
    void take(std::uint32_t code);
    void finish(std::optional<std::uint32_t> chosen);

    platform::ui::WindowContext& context_;
    std::uint32_t oldCode_ = 0;
    QString oldName_;
    std::uint32_t newCode_ = 0;
    QString newName_;
    bool open_ = false;
    int ticket_ = 0;
    std::function<void(std::optional<std::uint32_t>)> done_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

class MenjavaKupcaView : public QDialog {
public:
    MenjavaKupcaView(std::shared_ptr<MenjavaKupca> window, QWidget* parent = nullptr);
    ~MenjavaKupcaView() override;

protected:
    void reject() override;

private:
    void refresh();
    std::shared_ptr<MenjavaKupca> window_;
    QLabel* newCode_ = nullptr;
    QLineEdit* newName_ = nullptr;
};

// The button's check, as it receives the focus and at its press: a closed or booked
// note is refused (told).
platform::ui::ButtonCheck checkCustomerChange(platform::ui::ListController& notes);
// The button's action on the list's highlighted note; `done` gets whether it changed.
void changeCustomerOfHighlightedNote(NoteList& list, std::function<void(bool)> done);

}  // namespace delivery
