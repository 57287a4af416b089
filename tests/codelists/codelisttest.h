#pragma once
// What the code-list tests share beside the window fixture: a list opened in a
// context of its own (as another window calls it), and transaction kinds stored as a
// table.

#include <memory>

#include "support/windowtest.h"

namespace codelisttest {

// A list opened in `context` with `request`, as a window of that context calls it.
inline std::unique_ptr<platform::ui::ListController> openListIn(platform::ui::WindowContext& context,
                                                               const platform::ui::ListDeclaration& declaration,
                                                               platform::ui::Request request)
{
    context.zahtevaOkna = request;
    auto list = std::make_unique<platform::ui::ListController>(context, declaration);
    list->setPageSize(10);
    EXPECT_TRUE(list->open());
    return list;
}

// Deletes the list's row `row`, a confirmation answered Yes; the call's answer.
inline platform::ui::Response deleteRow(platform::ui::ListController& list, int row,
                                        platform::ScriptedMessageService& messages)
{
    messages.clear();
    messages.answer(1);
    list.highlight(row);
    platform::ui::Response answer = platform::ui::Response::None;
    list.trigger(platform::ui::ListAction::Delete, [&answer](platform::ui::Response r) { answer = r; });
    return answer;
}

class KindsTest : public testsupport::WindowTest {
protected:
    struct Kind {
        const char* sales;
        const char* mark;
        int number;
        const char* description;
        int locked = 0;
        int hidden = 0;
    };

    void addKinds(std::initializer_list<Kind> kinds)
    {
        for (const Kind& k : kinds)
            add(u"SFVRPROM", {{u"VRSTAPRODAJE", QString::fromUtf8(k.sales)},
                              {u"OZNAKADOKUMENTA", QString::fromUtf8(k.mark)},
                              {u"VRSTAPROMETA", std::int64_t{k.number}},
                              {u"OPISPROMETA", QString::fromUtf8(k.description)},
                              {u"NAZIVDOKUMENTA", QStringLiteral("DOKUMENT")},
                              {u"PROMETNAZALOGO", QStringLiteral("+")},
                              {u"ZAPECENO", std::int64_t{k.locked}},
                              {u"NEPOKAZI", std::int64_t{k.hidden}}});
    }
};

}  // namespace codelisttest
