// Finding one of the program's data files (the cypher database, the help
// file): where it was found last, along the DOS PATH, then in the home
// directory.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace devices {

// Opens a data file for reading. path is where it was found last (or the bare
// file_name): it is tried as it is and, being a relative name, in each
// directory of the DOS PATH in turn; then the bare file_name the same way;
// then file_name in the home directory. path is left naming the file that
// opened, or file_name when none did; a find along the PATH is recorded with
// at most path_limit characters. The critical-error handler stands while the
// places are tried: a drive that is not ready only makes one attempt fail,
// and its record is cleared afterwards.
platform::Stream* open_data_file(std::string& path, const char* file_name,
                                 size_t path_limit = std::string::npos);

}  // namespace devices
