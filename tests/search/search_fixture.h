// Shared set-up of the phrase search tests: a headless session with the
// plain letter values (A=1 .. Z=26), the hyphen mode ON, cypher number 6, a
// text written to drive C: and loaded as the working text, and the report
// directory C:\PHR\.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/run_state.h"
#include "cypher/cypher.h"
#include "platform/platform.h"
#include "search/search.h"
#include "support/line_ends.h"
#include "support/session.h"
#include "support/text_session.h"
#include "engine/text/text_buffer.h"
#include "engine/text/values.h"
#include "text/working_text.h"
#include "text/views.h"
#include "ui/keys.h"

namespace search_testing {

using testing_support::plain_letter_values;

struct SearchSession : testing_support::WorkingTextSession {
  SearchSession() {
    text::values().segment_total = 0;
    text::block_state() = text::BlockViewState{};
    cypher::cypher_state().number = 6;
    cypher::cypher_state().cypher_changed = 0;
    ui::key_state().actions = ui::HotKeyActions{};
    search::search_state() = search::SearchState{};
    std::snprintf(core::settings().phrase_dir, sizeof core::settings().phrase_dir, "C:\\PHR\\");
    platform::make_directory("C:\\PHR");
  }
};

using support::crlf;

}  // namespace search_testing
