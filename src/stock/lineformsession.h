#pragma once
// What an open document line form keeps beside its record, one for each window context
// it runs in: the form's own values (the call, the document as read when it opened, its
// stock posting). The form's procedure starts one before it opens the form; the form's
// closing hook ends it, with the stock posting and the lines the procedure opened to
// prime a new line.
//
//     struct Session { ...; std::unique_ptr<stock::KnjizenjeZaloge> posting; bool openedLines = false; };
//     stock::LineFormSessions<Session>& sessions();  // one for the form
//     d.closing = [](FormController& f) { sessions().close(f); };

#include <map>

#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"
#include "platform/ui/windowcontext.h"

namespace stock {

template <class Session>
class LineFormSessions {
public:
    // A new session for the form about to open in `context`.
    Session& start(const platform::ui::WindowContext& context)
    {
        Session& s = all_[&context];
        s = Session{};
        return s;
    }

    Session& of(platform::ui::FormController& form) { return all_[&form.context()]; }

    // The form ends (any way): its posting goes, and the lines file the procedure opened
    // is closed (the form's own opening still holds it).
    void close(platform::ui::FormController& form)
    {
        Session& s = of(form);
        s.posting.reset();
        if (s.openedLines)
            (void)form.file().close(platform::data::Report::Quiet);
        all_.erase(&form.context());
    }

private:
    std::map<const platform::ui::WindowContext*, Session> all_;
};

}  // namespace stock
