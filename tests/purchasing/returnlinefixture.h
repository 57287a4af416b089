#pragma once
// The return line form's data: the receipt line form's (receiptlinefixture.h) with the
// return kind 13 ("+") and returns 7 (warehouse 1) and 8 (warehouse 2, retail) of
// supplier 5 dated day 80000. The form is called as the return list calls it: the
// return and the list's sign by value.

#include "receiptlinefixture.h"

namespace receipttest {

class ReturnLineTest : public ReceiptLineTest {
protected:
    ReturnLineTest()
    {
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", txt("V")},
                          {u"OZNAKADOKUMENTA", txt("N")},
                          {u"VRSTAPROMETA", num(13)},
                          {u"OPISPROMETA", txt("Vračilo dobavitelju")},
                          {u"PROMETNAZALOGO", txt("+")}});
        receipt(7, 13, 1, "0");
        receipt(8, 13, 2, "0");
    }

    static ReceiptLineCall returnCall(std::int64_t number)
    {
        ReceiptLineCall c;
        c.receipt = {QStringLiteral("V"), std::uint16_t(number == 8 ? 2 : 1), QStringLiteral("N"), 13,
                     std::int32_t(number)};
        c.prometNaZalogo = QStringLiteral("+");
        return c;
    }
    static testsupport::SetDocument returnOf(std::int64_t number)
    {
        return [number](Record& r) { returnCall(number).receipt.setInto(r); };
    }

    FormController* openReturn(Request request, std::int64_t number = 7, std::int64_t lineNo = 1)
    {
        returnCall(number).copyInto(context_.values);
        if (request != Request::Insert)
            makeLineCurrent(context_, returnOf(number), lineNo);
        answer_ = Response::None;
        context_.zahtevaOkna = request;
        UpdateDOKPROMEVracilo(context_, request, [this](Response r) { answer_ = r; });
        return FormController::topmost(context_);
    }

    // A new line of `ean` on return `number`: the amount returned typed, price, discount.
    void returnLine(const char* ean, const char* typed, const char* price, const char* discount = "0",
                    std::int64_t number = 7)
    {
        FormController* f = openReturn(Request::Insert, number);
        ASSERT_TRUE(f);
        complete(*f, {{"DOKPROME:EAN", txt(ean)},
                      {"DOKPROME:KOLICINA", dec(typed)},
                      {"DOKPROME:NABAVNACENA", dec(price)},
                      {"DOKPROME:POPUSTIRABATI", dec(discount)}});
        ASSERT_EQ(answer_, Response::Completed);
    }

    std::vector<Record> returnLines(std::int64_t number = 7) { return storedLines(returnOf(number)); }
};

}  // namespace receipttest
