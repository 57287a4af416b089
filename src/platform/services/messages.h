#pragma once
// Every message box, question, file or printer dialog of the program goes
// through the message service. The program installs the Qt one; tests install
// a scripted one that answers from a list and records what was shown.
//
// Message text follows the old convention: "|" breaks a line, "||" leaves an
// empty line.
//
// The services may be called from any thread. The Qt service shows its boxes
// on the GUI thread: a caller on another thread (a procedure running on a
// thread of its own) waits for the answer without running an event loop; a
// caller on the GUI thread waits in a local event loop, as any modal box does.
// A box with a parent blocks only the window it belongs to: its top-level
// window, or the MDI child it lies in, so that the other MDI children stay
// usable. A box without a parent blocks the whole program.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question, Exclamation };

struct Message {
    QString title;
    QString text;              // with "|" line breaks
    MessageIcon icon = MessageIcon::None;
    QStringList buttons;       // captions in order, e.g. {"Da", "Ne"}; empty = {"V redu"}
    int defaultButton = 1;     // 1-based; out of range = the first
    QPointer<QWidget> parent;  // the window the box belongs to (blocks only that window)

    // The captions shown, in order (never empty).
    QStringList captions() const;
    // The 1-based number of the default button, within the captions.
    int defaultChoice() const;
};

// A file dialog request (open or save).
struct FileRequest {
    QString title;
    QString folder;            // start folder
    QString fileName;          // proposed name
    QString filter;            // "PDF (*.pdf)"
    bool save = false;         // save: any name; open: an existing file
    QPointer<QWidget> parent;
    bool chooseFolder = false; // a folder is chosen instead of a file
};

// A printer dialog request: the printer of one print job. The choice belongs to
// that job only; no dialog changes the system's default printer.
struct PrinterRequest {
    QString title;             // "Select Printer"
    QString printerName;       // proposed printer; empty: the system's default
    int copies = 1;
    int pageCount = 0;         // pages of the job, for the page range
    QPointer<QWidget> parent;
    // The PDF file proposed for printing into a file: its folder (empty: where a file was
    // chosen last) and its name (empty: the dialog's own proposal).
    QString fileFolder;
    QString fileName;
    // The caption of the button that confirms the choice; empty: the dialog's own
    // ("Natisni"), for a dialog whose choice prints.
    QString confirmCaption;
};

struct PrinterChoice {
    QString printerName;       // empty: the system's default printer
    int copies = 1;
    int fromPage = 0;          // 1-based page range; 0 and 0: every page
    int toPage = 0;
    QString outputFile;        // printed into this PDF file instead of a printer ("print to file")
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Returns the 1-based number of the chosen button; 0 when the box went away
    // without a choice (its window was closed, or no box could be shown).
    virtual int show(const Message& message) = 0;
    // The chosen file, or nothing when cancelled.
    virtual std::optional<QString> chooseFile(const FileRequest& request) = 0;
    // The chosen printer and its settings, or nothing when cancelled.
    virtual std::optional<PrinterChoice> choosePrinter(const PrinterRequest& request) = 0;

    // The service in use (a Qt one by default).
    static MessageService& current();
    // Installs a service (tests); returns the previous one. nullptr restores the Qt one.
    static MessageService* install(MessageService* service);
};

// Converts "|"-separated text into display lines: every "|" is one line break,
// so "a||b" -> "a\n\nb" and a leading or trailing "|" gives an empty first or last line.
QString messageDisplayText(const QString& text);

// Shortcuts over MessageService::current().
int showMessage(const QString& title, const QString& text, MessageIcon icon = MessageIcon::Information,
                const QStringList& buttons = {}, int defaultButton = 1, QWidget* parent = nullptr);
// A yes/no question with the buttons given ({"Yes","No"} when empty); true for the first.
bool askYesNo(const QString& title, const QString& text, const QStringList& buttons = {},
              int defaultButton = 1, QWidget* parent = nullptr);

// The tests' service: answers from queues (button numbers, files) and records every
// request. Thread-safe: procedures on other threads may ask while a test waits.
class ScriptedMessageService : public MessageService {
public:
    ScriptedMessageService();            // installs itself
    ~ScriptedMessageService() override;  // restores the previous service
    ScriptedMessageService(const ScriptedMessageService&) = delete;
    ScriptedMessageService& operator=(const ScriptedMessageService&) = delete;

    void answer(int button);                    // next show() returns this
    void answerFile(std::optional<QString> f);  // next chooseFile() returns this
    void answerPrinter(std::optional<PrinterChoice> p);  // next choosePrinter() returns this
    // With no queued answer show() returns the default button (counted as
    // unscripted), chooseFile() and choosePrinter() nothing.

    std::vector<Message> shown() const;          // every message, in order
    std::vector<int> results() const;            // what show() returned for each
    int unscriptedCount() const;                 // messages answered with their default
    bool allAnswersUsed() const;                 // no queued answer is left
    std::vector<FileRequest> fileRequests() const;
    std::vector<PrinterRequest> printerRequests() const;
    void clear();                                // forgets records and queued answers

    int show(const Message& message) override;
    std::optional<QString> chooseFile(const FileRequest& request) override;
    std::optional<PrinterChoice> choosePrinter(const PrinterRequest& request) override;

private:
    mutable std::mutex mutex_;
    MessageService* previous_ = nullptr;
    std::deque<int> answers_;
    std::deque<std::optional<QString>> fileAnswers_;
    std::deque<std::optional<PrinterChoice>> printerAnswers_;
    std::vector<Message> shown_;
    std::vector<int> results_;
    int unscripted_ = 0;
    std::vector<FileRequest> fileRequests_;
    std::vector<PrinterRequest> printerRequests_;
};

}  // namespace platform
