/*
 * Builds a lookup entry on top of the plain entry field, forwards calls to a possibly empty window
 * procedure, and answers an empty field with a message and a refocus.
 */
#include "platform/ui/formpieces.h"

#include "platform/ui/lookup.h"

namespace platform::ui {

FormField lookupEntryField(QString use, QString prompt, QString picture, LookupDeclaration lookup)
{
    return entryField(std::move(use), std::move(prompt), std::move(picture))
        .withTip(QStringLiteral("Use Up, Down, AltDown Arrows"))
        .withMsg(LookupField::kNameTip)
        .withLookup(std::move(lookup));
}

void callInstalled(const WindowProcedure& procedure, WindowContext& context, Request request, Continuation done)
{
    // The return matters: done is moved away here and must not be called again below.
    if (procedure)
        return procedure(context, request, std::move(done));
    if (done)
        done(Response::Cancelled);
}

bool refuseEmptyField(FormController& form, int index, const QString& prompt, platform::MessageIcon icon)
{
    const FormDeclaration& d = form.declaration();
    // Works on a copy, so the declared text keeps its marker; DOBAVITELJ goes in with its quotes.
    platform::showMessage(d.requiredTitle,
                          QString(d.requiredText).replace(QStringLiteral("@PROMPT"), QStringLiteral("\"%1\"").arg(prompt)),
                          icon, {QStringLiteral("&OK")}, 1, form.context().window);
    form.setFocus(index);
    return false;
}

}  // namespace platform::ui
