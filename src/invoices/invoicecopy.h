#pragma once
// OknoKopijaRacuna " PRED IZPISOM KOPIJE RAČUNA": before a fiscally confirmed invoice is
// printed again, the copy window shows the invoice number and the copy's number, and
// takes an optional remark for the register of copies (RACKOP).
//
// The number is proposed from the register: the copy after the last one logged for the
// invoice number (RACKOP:RACUNKLJUC), 1 when none is; the register keeps the number
// only, so a copy of the same number of another kind counts too. The number is taken
// as proposed. "  NADALJUJ    [F5]" (and F5) answers the number and the remark;
// "PREKLIČI", and the window's going away, answer 0: the caller prints nothing and
// logs nothing.
//
// The answer goes to the caller of this opening only (its continuation).

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QLineEdit;
class QPushButton;

namespace platform::data {
class DataContext;
}

namespace platform::ui {
class WindowContext;
}

namespace invoices {

// The copy number proposed for invoice number `invoice`: the highest one logged + 1,
// 1 when none is logged (or the register cannot be read). The RACKOP buffer and
// position are kept.
std::uint16_t proposedCopyNumber(platform::data::DataContext& data, std::int32_t invoice);

// What the window answers: the copy number (0: cancelled) and the remark.
struct CopyAnswer {
    std::uint16_t number = 0;
    QString remark;
};

class KopijaRacunaDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kProcedure = QStringLiteral("OknoKopijaRacuna");
    static inline const QString kTitle = QStringLiteral(" PRED IZPISOM KOPIJE RAČUNA");
    static constexpr int kRemarkLength = 255;

    KopijaRacunaDialog(platform::ui::WindowContext& context, std::int32_t invoice, std::uint16_t proposal,
                       QWidget* parent = nullptr);

    platform::ui::WindowContext& context() const { return context_; }
    // The answer as it stands (number 0 until continued).
    const CopyAnswer& answer() const { return answer_; }
    QLineEdit* invoiceNumber() const { return invoice_; }
    QLineEdit* copyNumber() const { return number_; }
    QLineEdit* remark() const { return remark_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The dialog open for `context` (the one opened last), nullptr when none.
    static KopijaRacunaDialog* openFor(const platform::ui::WindowContext& context);

protected:
    void done(int result) override;

private:
    platform::ui::WindowContext& context_;
    std::uint16_t proposal_;
    CopyAnswer answer_;
    QLineEdit* invoice_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the window for invoice number `invoice` in `context` (blocking only that
// context's window) with the proposal read from the register, and returns at once;
// `done` gets the answer when the window closes.
void OknoKopijaRacuna(platform::ui::WindowContext& context, std::int32_t invoice,
                      std::function<void(CopyAnswer)> done);

}  // namespace invoices
