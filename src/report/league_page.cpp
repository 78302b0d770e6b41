#include "report/html.h"
#include "report/league_data.h"
#include "report/pages.h"

namespace report {

std::string leaguePage(const League& /*league*/, const KnownSoftware& /*known*/) {
    Html html("Liga", kIndexPolicy, "");
    return html.finish();
}

} // namespace report
