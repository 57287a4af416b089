#pragma once
// The passwords built from a document's number, asked in one small window " Geslo:":
// - VnosGeslaUpdateRacuna "Vnos gesla za popravek računa": the correction password
//   that the invoice header form asks before it changes or deletes an invoice (letter:
//   setting "PredponaGeslaRacuna", default "R"); after a wrong one "Potrdi" closes the
//   window with no;
// - VnosGeslaOdkleniDobavnico "Vnos gesla za odklepanje dobavnice": the unlock
//   password of a delivery note (letter: "PredponaGeslaDobavnice", default "D"); a
//   wrong one sends the focus back to the entry, the window stays open.
//
// The password is a letter (the setting of section "SPLOŠNO", its default when missing
// or blank) followed by the document number's digits; invoice 125 has "R125". The typed
// text counts upper-cased, without trailing blanks. The entry is masked, takes at most
// 10 characters, and is emptied when the window closes; the answer goes to the caller of
// this opening only (its continuation) and is kept nowhere else, so a right password in
// one window opens nothing in another.
//
// The password is compared when "Potrdi" gets the focus (Enter or Tab in the entry
// moves it there; a click compares it before the press): a wrong one shows
// "NEPRAVILNO GESLO !". "Potrdi" pressed then closes the window with the answer (the
// unlock window stays open after a wrong one); "Prekliči" (and the window's going away)
// answers no.
//
// GesloRacuna is the window without its widgets (tests drive it directly);
// VnosGeslaUpdateRacunaDialog shows it; openVnosGeslaUpdateRacuna and
// openDocumentPassword open it for a window context and hand the answer to the
// continuation when it closes.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace platform {
class Settings;
}

namespace platform::ui {
class WindowContext;
}

namespace invoices {

// Which password a window asks.
struct DocumentPassword {
    QString procedure;
    QString title;
    QString prefixKey;      // in section "SPLOŠNO"
    QString defaultLetter;
    bool wrongCloses = true;  // "Potrdi" closes the window after a wrong password (else the entry gets the focus)

    static const DocumentPassword& invoice();   // VnosGeslaUpdateRacuna
    static const DocumentPassword& noteUnlock();  // VnosGeslaOdkleniDobavnico
};

class GesloRacuna {
public:
    static inline const QString kProcedure = QStringLiteral("VnosGeslaUpdateRacuna");
    static inline const QString kTitle = QStringLiteral("Vnos gesla za popravek računa");
    static inline const QString kPrefixSection = QStringLiteral("SPLOŠNO");
    static inline const QString kPrefixKey = QStringLiteral("PredponaGeslaRacuna");
    static constexpr int kEntryLength = 10;

    // The password of invoice `number` with the letter `prefix` (its first character,
    // upper-cased; `defaultLetter` when blank).
    GesloRacuna(std::int32_t number, const QString& prefix, const QString& defaultLetter = QStringLiteral("R"));

    // The letter the settings give (the default letter when there are none).
    static QString prefixOf(const std::optional<platform::Settings>& settings,
                            const DocumentPassword& which = DocumentPassword::invoice());

    // The entry's text (at most 10 characters are taken).
    void setEntry(const QString& text);
    const QString& entry() const { return entry_; }
    // "Potrdi": whether the entry is the password.
    bool check();
    bool matched() const { return matched_; }
    // The window closes (any way): the answer; the entry is emptied.
    bool close();

private:
    QString expected_;
    QString entry_;
    bool matched_ = false;
};

class VnosGeslaUpdateRacunaDialog : public QDialog {
    Q_OBJECT
public:
    VnosGeslaUpdateRacunaDialog(platform::ui::WindowContext& context, std::int32_t number, QWidget* parent = nullptr,
                                const DocumentPassword& which = DocumentPassword::invoice());
    ~VnosGeslaUpdateRacunaDialog() override;

    platform::ui::WindowContext& context() const { return context_; }
    bool answer() const { return answer_; }
    QLineEdit* entry() const { return entry_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The dialog open for `context` (the one opened last), nullptr when none.
    static VnosGeslaUpdateRacunaDialog* openFor(const platform::ui::WindowContext& context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // Compares the typed password: a wrong one is told (and the entry gets the focus
    // where the window stays open); whether it was right.
    bool compare();
    // "Potrdi" pressed.
    void confirm();

    platform::ui::WindowContext& context_;
    DocumentPassword which_;
    GesloRacuna geslo_;
    bool answer_ = false;
    bool compared_ = false;  // the password was compared since "Potrdi" got the focus
    QLineEdit* entry_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the window for invoice `number` in `context` (blocking only that context's
// window) and returns at once; `done` gets whether the password was right when the
// window closes (false when it was cancelled or its window went away).
void openVnosGeslaUpdateRacuna(platform::ui::WindowContext& context, std::int32_t number,
                               std::function<void(bool right)> done);
// The same for any of the passwords.
void openDocumentPassword(platform::ui::WindowContext& context, const DocumentPassword& which, std::int32_t number,
                          std::function<void(bool right)> done);

}  // namespace invoices
