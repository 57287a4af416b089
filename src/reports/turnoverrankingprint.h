#pragma once
// The rankings of a turnover list's rows:
//
// PripravaLestviceKomercialistov / PripravaLestvicePartnerjev ("Processing Records")
// rank the issued rows of the list's window by representative or partner (names by the
// list's attribution; " NI DOLOČEN " for a representative's code without a name,
// "KONČNI KUPCI" for a partner's) into the run's own ranking, then
// IzpisLestviceKomercialistov "Lestvica komercialistov - prodaja" /
// IzpisLestvicePartnerjev "Lestvica poslovnih partnerjev - prodaja" print it: the place
// ("1."), the name (a partner's second line under it), the sales value, the earnings and
// their share of the sales ("17,00 %", blank at sales 0), in ascending order of the
// sales; "SKUPAJ:" the exact sums of the ranked rows.

#include <memory>
#include <vector>

#include "platform/report/reportrun.h"
#include "reports/turnover.h"
#include "reports/turnoverranking.h"

namespace reports {

// What a preparation ranked, for its report.
struct RankingPrint {
    std::vector<RankingLine> lines;
    platform::Decimal sales;
    platform::Decimal earnings;
};

platform::report::ProcessProcedure rankingPreparation(RankingOf of, const TurnoverOptions& options,
                                                      std::shared_ptr<RankingPrint> into);
platform::report::ReportProcedure rankingReport(RankingOf of, const TurnoverOptions& options,
                                                std::shared_ptr<const RankingPrint> ranking);

// The preparation and its report over the rows of `context`'s window.
void runTurnoverRanking(platform::ui::WindowContext& context, RankingOf of, const TurnoverOptions& options,
                        platform::ui::Continuation done = {});

}  // namespace reports
