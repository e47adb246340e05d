// The JSON API of zephran serve, without the HTTP around it: each call takes
// a request's parameters and answers with a status and a JSON body. An
// error is {"error": "what is wrong, in words"} with a 4xx status.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "server/jobs.h"
#include "server/library.h"

namespace server {

using Params = std::map<std::string, std::string>;

struct Reply {
  int status = 200;
  nlohmann::json body;
};

// The bounds of a request.
constexpr size_t kMaxValueText = 4096;      // bytes of text for /api/value
constexpr size_t kMaxMethods = 64;          // methods named in one request
constexpr size_t kMaxSearchMethods = 12;    // methods of one search
constexpr uint64_t kMaxRange = 100000;      // values of one range
constexpr size_t kMaxPageSize = 500;        // hits a page
constexpr size_t kDefaultPageSize = 50;
constexpr size_t kMaxVersesPerRequest = 40000;
constexpr size_t kMaxDictionaryPage = 5000;
// The phrases a search may count in all (about a second's work).
constexpr uint64_t kMaxSearchWork = uint64_t{400} * 1000 * 1000;

Reply api_methods(const Library& lib);
Reply api_value(const Library& lib, const Params& p);
Reply api_texts(Library& lib);
Reply api_text(Library& lib, const Params& p);
Reply api_search(Library& lib, const Params& p);
// The words of a text, merged with a dictionary of the home (merge=NAME)
// as the batch's --merge does; the dictionaries are a library of their own.
Reply api_dictionary(Library& lib, Library& dictionaries, const Params& p);
Reply api_dictionaries(Library& dictionaries);
// Starts a significance job from a JSON body.
Reply api_start_significance(Library& lib, Jobs& jobs, const std::string& body);
Reply api_job(Jobs& jobs, const std::string& id);
Reply api_cancel_job(Jobs& jobs, const std::string& id);

Reply error_reply(int status, const std::string& what);

}  // namespace server
