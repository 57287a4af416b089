#pragma once
// The About window "VerzijaPrograma": what the program is and which version runs,
// with the maker's web page and e-mail within a click.

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

namespace platform::ui {
class WindowContext;
}

namespace shell {

// The maker's data shown in the About window: values of the build.
struct AboutMaker {
    QString name;      // with the town
    QString phones;    // shown after "Tel.: "
    QString webSite;   // the site's address, ending in "/"
    QString email;
    QString subject;   // the subject line of a new mail

    static AboutMaker ofThisBuild();
};

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QColor kHoverColour{255, 255, 255};
    static constexpr QColor kRestColour{102, 102, 102};

    // Opens a page or a mail through the desktop; the default is QDesktopServices.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit AboutWindow(const AboutMaker& maker = AboutMaker::ofThisBuild(), QWidget* parent = nullptr);

    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    QLabel* webText() const { return web_; }
    QLabel* emailText() const { return email_; }
    // What the clicks open (the page "index.html" of the site; the mail link).
    QUrl pageUrl() const;
    QUrl mailUrl() const;

    // The clicks on the two texts: each asks first and opens on Yes.
    void visitWebSite();
    void writeMail();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AboutMaker maker_;
    QLabel* web_ = nullptr;
    QLabel* email_ = nullptr;
    UrlOpener openUrl_;
};

// The procedure's factory for the procedure registry.
QWidget* openVerzijaPrograma(platform::ui::WindowContext& context);

}  // namespace shell
