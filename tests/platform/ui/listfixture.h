#pragma once
// A small data file of names and a fixture for the list tests: a temporary data
// folder, one window context, a settings file and a form stand-in whose window
// closes when the test says so.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dictionary/builders.h"
#include "platform/config/inifile.h"
#include "platform/config/settings.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listcontroller.h"
#include "support/datafolder.h"

namespace listtest {

using namespace platform;
using namespace platform::ui;
using data::FieldType;
using data::Status;

// NAMES: code (numbered), name, group; keys by code, by name, by group and name.
// GROUPS: the groups, for child lists and lookups; each may name its leader.
// LEADERS: the groups' leaders, for a lookup keyed by another lookup's field.
// The definitions are written with the dictionary's own builders.
inline const std::vector<data::FileDef>& namesFiles()
{
    using namespace dictionary::build;
    static const std::vector<data::FileDef> files = {
        {
            .label = "NAMES",
            .prefix = "NAM",
            .defaultName = "NAMES.TPS",
            .version = 1,
            .fields = {u32("CODE"), text("NAME", 30), u16("GRP"), i16("LOCK")},
            .keys = {key("NAM:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}}, 1),
                     key("NAM:NAMEKEY", " PO NAZIVU", Kind::Duplicates, {{"NAME"}}),
                     key("NAM:GRPKEY", " PO SKUPINI", Kind::Duplicates, {{"GRP"}, {"NAME"}})},
            .initials = {constant("LOCK", "0")},
        },
        {
            .label = "GROUPS",
            .prefix = "GRP",
            .defaultName = "GROUPS.TPS",
            .version = 1,
            .fields = {u16("GRP"), text("TITLE", 20), u16("LEADER")},
            .keys = {key("GRP:GRPKEY", " PO ŠIFRI", Kind::Primary, {{"GRP"}})},
        },
        {
            .label = "LEADERS",
            .prefix = "LDR",
            .defaultName = "LEADERS.TPS",
            .version = 1,
            .fields = {u16("LEADER"), text("NAME", 20)},
            .keys = {key("LDR:KEY", " PO ŠIFRI", Kind::Primary, {{"LEADER"}})},
        },
    };
    return files;
}

// A form stand-in: records its calls and keeps the continuation until the test
// closes the window.
struct FakeForm {
    struct Call {
        Request request;
        QString name;  // NAM:NAME in the buffer when the form opened
        std::int64_t rowId;
    };
    std::vector<Call> calls;
    Continuation pending;
    // What the "user" does in the window before it closes (runs at once when set).
    std::function<Response(WindowContext&, data::FileAccess&, Request)> act;

    FormCall call()
    {
        return [this](WindowContext& ctx, Request request, Continuation done) {
            data::FileAccess& f = *ctx.data().file(u"NAMES");
            calls.push_back({request, f.record().text(u"NAME"), f.rowId()});
            if (act) {
                const Response r = act(ctx, f, request);
                ctx.odzivOkna = r;
                done(r);
            } else {
                pending = std::move(done);
            }
        };
    }
    void close(Response r)
    {
        auto done = std::move(pending);
        pending = {};
        done(r);
    }
};

class ListTest : public testsupport::DataFolderTest {
protected:
    ListTest()
        : DataFolderTest(namesFiles()),
          ctx_(env_, QStringLiteral("BrowseNAMES")),
          settings_(std::make_shared<IniFile>(folder_.file(QStringLiteral("kal.ini"))))
    {
        ListSortOrder byName{QStringLiteral(" PO NAZIVU "), QStringLiteral("NAM:NAMEKEY"), LocatorKind::Incremental, {}};
        decl_.procedure = QStringLiteral("BrowseNAMES");
        decl_.file = QStringLiteral("NAMES");
        decl_.sortOrders = {byName};
        decl_.columns = {{QStringLiteral("ŠIFRA"), QStringLiteral("NAM:CODE"), {}, QStringLiteral("@n4"), 4,
                          Qt::AlignRight, Qt::AlignCenter, QStringLiteral("NAM:CODEKEY"), {}},
                         {QStringLiteral("NAZIV"), QStringLiteral("NAM:NAME"), {}, QStringLiteral("@s30"), 30,
                          Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("NAM:NAMEKEY"), {}},
                         {QStringLiteral("SKUPINA"), QStringLiteral("NAM:GRP"), {}, QStringLiteral("@n2"), 2,
                          Qt::AlignRight, Qt::AlignLeft, {}, {}}};
        decl_.form = form_.call();
    }

    data::FileAccess& names() { return *ctx_.data().file(u"NAMES"); }

    // Adds records through a context of their own (as another window would).
    void add(const std::vector<std::tuple<int, QString, int>>& records)
    {
        data::DataContext other(env_);
        data::FileAccess& f = *other.file(u"NAMES");
        ASSERT_EQ(f.open(), Status::Ok);
        for (const auto& [code, name, group] : records) {
            f.record().clear();
            f.record().setInteger(u"CODE", code);
            f.record().setText(u"NAME", name);
            f.record().setInteger(u"GRP", group);
            ASSERT_EQ(f.add(), Status::Ok);
        }
        EXPECT_EQ(f.close(), Status::Ok);
    }
    // Codes 1..n named "N0001".., groups cycling 1..3.
    void addNumbered(int n)
    {
        std::vector<std::tuple<int, QString, int>> records;
        for (int i = 1; i <= n; ++i)
            records.emplace_back(i, QStringLiteral("N%1").arg(i, 4, 10, QChar(u'0')), 1 + (i - 1) % 3);
        add(records);
    }

    std::unique_ptr<ListController> openList(Request request = Request::None, bool withSettings = false)
    {
        ctx_.zahtevaOkna = request;
        auto list = std::make_unique<ListController>(ctx_, decl_, withSettings ? std::optional(settings_) : std::nullopt);
        list->setPageSize(5);
        EXPECT_TRUE(list->open());
        return list;
    }

    // The names on the page, top to bottom.
    static std::vector<QString> page(const ListController& list)
    {
        std::vector<QString> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(list.rowRecord(r).text(u"NAME"));
        return out;
    }
    static QString current(const ListController& list)
    {
        return list.highlighted() < 0 ? QString() : list.rowRecord(list.highlighted()).text(u"NAME");
    }

    WindowContext ctx_;
    Settings settings_;
    FakeForm form_;
    ListDeclaration decl_;
};

// Every row by paging down from the top to the end and up again, then up from the end
// to the top and down again: four passes, each in the list's order. `idOf(list, row)`
// names a row of the page.
template <class IdOf>
auto pageThrough(ListController& list, IdOf idOf)
{
    using Id = decltype(idOf(std::as_const(list), 0));
    auto pageIds = [&list, &idOf] {
        std::vector<Id> ids;
        for (int r = 0; r < list.rowCount(); ++r)
            ids.push_back(idOf(std::as_const(list), r));
        return ids;
    };
    auto pass = [&](bool down) {
        std::vector<Id> seen = pageIds();
        if (!down)
            std::reverse(seen.begin(), seen.end());
        for (int guard = 0; guard < 100; ++guard) {
            const Id edge = down ? idOf(std::as_const(list), list.rowCount() - 1) : idOf(std::as_const(list), 0);
            down ? list.pageDown() : list.pageUp();
            std::vector<Id> page = pageIds();
            if (!down)
                std::reverse(page.begin(), page.end());
            // The rows past the edge; all of them when the page moved past it.
            const auto at = std::find(page.begin(), page.end(), edge);
            if (at != page.end() && at + 1 == page.end())
                break;
            seen.insert(seen.end(), at == page.end() ? page.begin() : at + 1, page.end());
        }
        if (!down)
            std::reverse(seen.begin(), seen.end());
        return seen;
    };
    std::vector<std::vector<Id>> passes;
    list.home();
    passes.push_back(pass(true));
    passes.push_back(pass(false));
    list.end();
    passes.push_back(pass(false));
    passes.push_back(pass(true));
    return passes;
}

}  // namespace listtest
