#pragma once
// A fixture for the tests of the program's windows: its data files in a temporary
// data folder, one window context, scripted message boxes, and helpers that store
// and read records as another window would. Header only: the test programs that use
// it link the dictionary and the window engine.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

#include "dictionary/dictionary.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"
#include "platform/ui/formview.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "support/datafolder.h"
#include "support/documentrecords.h"

namespace testsupport {

class WindowTest : public DataFolderTest {
protected:
    WindowTest() : DataFolderTest(dictionary::files()), context_(env_, QStringLiteral("test")) {}
    // The windows a test left open end while the whole fixture stands: their callers'
    // continuations (a test's answer, kept by the derived fixture) still reach what they
    // write. By the time the context goes, in this class's destructor, the derived
    // fixture's members are gone, and the context ends its windows without answering.
    void TearDown() override { context_.closeWindows(); }
    // A window a test left to deleteLater goes while the context and the data files it
    // listens to still exist, not in a later test after they are gone.
    ~WindowTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Adds a record as it stands, through a context of its own.
    void add(const char16_t* label, std::initializer_list<std::pair<const char16_t*, platform::data::Value>> values)
    {
        add(label, Fields(values));
    }
    void add(const char16_t* label, const Fields& values)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(QStringView(label));
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QStringView(name), v)) << QString::fromUtf16(name).toStdString();
        ASSERT_EQ(f.add(), platform::data::Status::Ok);
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
    }

    // Changes the record of a file found by a key, or deletes it when `values` is empty,
    // through a context of its own: another station's change.
    void changeStored(const char16_t* label, const char16_t* key, const Fields& keyValues, const Fields& values)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(QStringView(label));
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        for (const auto& [name, v] : keyValues)
            ASSERT_TRUE(f.record().set(QStringView(name), v)) << QString::fromUtf16(name).toStdString();
        ASSERT_EQ(f.fetch(QStringView(key)), platform::data::Status::Ok);
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QStringView(name), v)) << QString::fromUtf16(name).toStdString();
        ASSERT_EQ(values.empty() ? f.erase() : f.put(), platform::data::Status::Ok);
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
    }

    // One field of every record of a file in the order of a key, read by a context of
    // its own.
    std::vector<QString> stored(const char16_t* label, const char16_t* key, const char16_t* field)
    {
        platform::data::DataContext reader(env_);
        platform::data::FileAccess& f = *reader.file(QStringView(label));
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        std::vector<QString> out;
        EXPECT_EQ(f.setToStart(QStringView(key)), platform::data::Status::Ok);
        while (f.next() == platform::data::Status::Ok)
            out.push_back(f.record().text(QStringView(field)).trimmed());
        return out;
    }

    platform::data::FileAccess& file(const char16_t* label) { return *context_.data().file(QStringView(label)); }

    std::unique_ptr<platform::ui::ListController> openList(const platform::ui::ListDeclaration& declaration,
                                                          platform::ui::Request request = platform::ui::Request::None)
    {
        context_.zahtevaOkna = request;
        auto list = std::make_unique<platform::ui::ListController>(context_, declaration);
        list->setPageSize(10);
        EXPECT_TRUE(list->open());
        return list;
    }

    // The form the list (or a test) opened last, headless.
    platform::ui::FormController& form()
    {
        platform::ui::FormController* open = platform::ui::FormController::topmost(context_);
        EXPECT_TRUE(open);
        return *open;
    }

    // Whether a form is open in the context: a headless form that closed is gone, so
    // tests ask this instead of the form.
    bool anyFormOpen() const { return platform::ui::FormController::topmost(context_) != nullptr; }

    // The place of a field on a form by its use ("FILE:FIELD" or a local's name).
    static int at(const platform::ui::FormController& f, const char* use) { return at(f, QString::fromUtf8(use)); }
    static int at(const platform::ui::FormController& f, const char16_t* use) { return at(f, QString::fromUtf16(use)); }
    static int at(const platform::ui::FormController& f, const QString& use)
    {
        const int i = f.fieldIndex(use);
        EXPECT_GE(i, 0) << use.toStdString();
        return i;
    }
    // Enters a field, types a value into it and leaves it, as the view does; false where
    // the form closes on entering it or refuses the value.
    template <typename Use>
    static bool enter(platform::ui::FormController& f, Use use, const platform::data::Value& v)
    {
        const int i = at(f, use);
        f.fieldSelected(i);
        if (!f.isOpen())
            return false;
        f.setValue(i, v);
        return f.accept(i);
    }

    // The window of a form opened under `window` (a context with a window opens its
    // forms and lists as windows); null when it has none.
    static platform::ui::FormView* formWindow(const QWidget& window, const platform::ui::FormController& f)
    {
        for (platform::ui::FormView* v : window.findChildren<platform::ui::FormView*>())
            if (&v->form() == &f)
                return v;
        return nullptr;
    }
    // The text a form's window shows in a field.
    static QString shownText(platform::ui::FormView& view, QStringView use)
    {
        auto* edit = qobject_cast<QLineEdit*>(view.fieldWidget(view.form().fieldIndex(use)));
        EXPECT_TRUE(edit) << use.toString().toStdString();
        return edit ? edit->text().trimmed() : QString();
    }
    // The list of a procedure open under `window`; null when there is none.
    static platform::ui::ListView* listWindow(const QWidget& window, QStringView procedure)
    {
        for (platform::ui::ListView* v : window.findChildren<platform::ui::ListView*>())
            if (!v->controller().isClosed() && v->controller().declaration().procedure == procedure)
                return v;
        return nullptr;
    }
    // Presses the button beside a field of a form shown under `window` and selects in the
    // list of `procedure` it opens the row `choose` moves to (none: the highlighted one).
    // False when no such list opened or it selected nothing.
    static bool pickBeside(const QWidget& window, platform::ui::FormController& f, QStringView field,
                           QStringView procedure,
                           const std::function<void(platform::ui::ListController&)>& choose = {})
    {
        f.pressButton(f.fieldIndex(field));
        platform::ui::ListView* picker = listWindow(window, procedure);
        if (!picker)
            return false;
        if (choose)
            choose(picker->controller());
        const bool selected = picker->controller().select();
        QCoreApplication::processEvents();
        return selected;
    }

    // A shown window of the context's for as long as it lives: the forms and lists the
    // test opens come up as windows under it.
    struct ContextWindow {
        explicit ContextWindow(platform::ui::WindowContext& context) : context(context)
        {
            widget.show();
            context.window = &widget;
        }
        ~ContextWindow()
        {
            context.window = nullptr;
            QCoreApplication::processEvents();
        }
        ContextWindow(const ContextWindow&) = delete;
        ContextWindow& operator=(const ContextWindow&) = delete;
        platform::ui::WindowContext& context;
        QWidget widget;
    };

    // A column's text on every row of the page.
    static std::vector<QString> columnText(const platform::ui::ListController& list, int column)
    {
        std::vector<QString> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(list.cellText(r, column).trimmed());
        return out;
    }

    platform::ui::WindowContext context_;
};

}  // namespace testsupport
