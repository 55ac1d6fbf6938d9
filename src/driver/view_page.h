#pragma once
// The solution viewer: turns a report (and optionally its statistics CSV) into
// one self-contained HTML page that lists the levels with their times and
// plays a chosen level's solution on its board. The page replays every move
// itself, so a solution that does not replay is shown as failing, never drawn.

#include <string>

namespace driver {

// The page template, split at the point where the report's data goes.
extern const char VIEW_PAGE_TEMPLATE[];
constexpr const char* VIEW_PAGE_DATA_MARK = "<!--REPORT-DATA-->";

// Writes the page for `report_path` (and `stats_path` unless empty) to
// `page_path` through a temporary file in the same folder, so that a page is
// either written whole or not at all. Streams the report: one pass, the memory
// of one entry. False with `error` (one line) when anything fails.
bool write_view_page(const char* report_path, const char* stats_path, const char* page_path,
                     std::string& error);

// The page's name when none is given: the report's with ".html" for its extension.
std::string default_page_path(const std::string& report_path);

// The command line of boxsolver-view.
int run_view(int argc, char** argv);

}  // namespace driver
