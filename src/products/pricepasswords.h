#pragma once
// GesloCenaArt and GesloSifraArt " OMEJEN DOSTOP ...": the product form asks for the
// access password before the prices (" SPREMEMBA CENE") or the code ("...") of an
// existing product may be edited. The code window warns first, in five lines, that
// changing a product's code is critical.
//
// The password is checked against the salted digest that start-up keeps
// (shell::Globals::GesloDostopa, settings key "OdstopHash"); the letters' case and
// trailing blanks do not count. The typed text is masked, never kept, shown or logged,
// and emptied when the window closes; every opening asks again. The answer goes to the
// caller of this opening only: matched when the last check in this window matched.
//
// GesloArt is the window without its widgets (tests drive it directly); GesloArtDialog
// shows it; openGesloCenaArt / openGesloSifraArt open it for a window context and hand
// the answer to the continuation when it closes.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

#include "shell/accesspassword.h"

class QLineEdit;
class QPushButton;

namespace platform::ui {
class WindowContext;
}

namespace products {

class GesloArt {
public:
    enum class Kind { Cena, Sifra };  // GesloCenaArt, GesloSifraArt
    static inline const QString kTitle = QStringLiteral(" OMEJEN DOSTOP ...");
    static constexpr int kEntryLength = 20;

    GesloArt(Kind kind, shell::AccessPassword expected);

    Kind kind() const { return kind_; }
    QString procedure() const;   // "GesloCenaArt", "GesloSifraArt"
    QStringList warning() const;  // the code window's five lines; empty for the price window

    // The entry's text (at most 20 characters are taken).
    void setEntry(const QString& text);
    const QString& entry() const { return entry_; }
    // " V redu" is about to receive the focus: the check. True when the entry is the
    // password (the focus may go on); false sends the focus back to the entry.
    bool okSelected();
    bool matched() const { return matched_; }
    // The window closes (any way): the answer; the entry is emptied.
    bool close();

private:
    Kind kind_;
    shell::AccessPassword expected_;
    QString entry_;
    bool matched_ = false;
};

class GesloArtDialog : public QDialog {
    Q_OBJECT
public:
    GesloArtDialog(platform::ui::WindowContext& context, GesloArt::Kind kind, QWidget* parent = nullptr);
    ~GesloArtDialog() override;

    platform::ui::WindowContext& context() const { return context_; }
    GesloArt& geslo() { return geslo_; }
    bool answer() const { return answer_; }
    QLineEdit* entry() const { return entry_; }
    QPushButton* okButton() const { return ok_; }

    // The dialog open for `context` (the one opened last), nullptr when none.
    static GesloArtDialog* openFor(const platform::ui::WindowContext& context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    platform::ui::WindowContext& context_;
    GesloArt geslo_;
    bool answer_ = false;
    QLineEdit* entry_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Open the window for the product form's window context (blocking only that window)
// and return at once; `done` gets whether the password matched when the window closes
// (false when the form's window goes away first).
void openGesloCenaArt(platform::ui::WindowContext& context, std::function<void(bool matched)> done);
void openGesloSifraArt(platform::ui::WindowContext& context, std::function<void(bool matched)> done);

}  // namespace products
