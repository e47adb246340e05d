// The subcommands of zephran for scripts: totals of texts (value), every
// phrase of consecutive valued words with a total (search, with a check of
// how far a count of hits stands from chance), and the words of texts as a
// dictionary (dictionary). They run the workbench's own value, word, row,
// phrase-walk and dictionary rules on texts named by host paths, without a
// screen.
#pragma once

namespace batch {

// True when the word names a subcommand (the menu manager's first argument
// decides whether it runs at all).
bool is_subcommand(const char* word);
// Runs the subcommand of argv[1]; the exit code: 0 done, 1 a file or its
// contents could not be used, 2 the command line was wrong.
int run(int argc, char** argv);

}  // namespace batch
