#pragma once

#include <string_view>

namespace pages {

// The terms of service page linked from sign-up.
std::string_view termsHtml();
// Where the phone gate sends a phone user: the tablet and desktop downloads.
std::string_view appDownloadHtml();
// The privacy policy page.
std::string_view privacyHtml();
// What the update check answers when DIR/update_api_win.json is absent: no update.
std::string_view noUpdateJson();

} // namespace pages
