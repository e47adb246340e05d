// The HTTP side of the server: who may ask (the Host and Origin checks),
// the routes of the API and the page's files, and the headers every answer
// carries.
#include <httplib.h>

#include <algorithm>
#include <cctype>

#include "server/api.h"
#include "server/assets.h"
#include "server/server.h"

namespace server {

using nlohmann::json;

// The handlers set up in the constructor below capture a reference to this object, so it must stay
// at one address for as long as the server can answer. port and hosts are filled in by bind(),
// which therefore comes before serve(): with hosts empty, every request would be refused with 421.
// Members are destroyed in reverse order, so jobs goes before the libraries.
struct WebServer::State {
  ServeOptions options;
  httplib::Server http;
  Library library;
  Library dictionaries;  // the home's .DIC files, read as texts of one word a line
  Jobs jobs;
  int port = 0;
  // Compared whole with the lowered Host header, so an entry must be in lower case and carry its
  // port.
  std::vector<std::string> hosts;  // the Host values that name this server

  // An unset dictionary folder becomes an empty list, not a list holding one empty name.
  explicit State(const ServeOptions& o)
      : options(o),
        library(o.text_folders, builtin_methods(), o.text_program),
        dictionaries(o.dictionary_folder.empty() ? std::vector<std::string>{} : std::vector<std::string>{o.dictionary_folder},
                     {}) {}
};

namespace {

constexpr size_t kMaxBody = 64 * 1024;
// The library compresses answers of the types it knows by their bare names
// (brotli at its slowest: 0.8 s for Genesis); on the loopback that only
// costs time, so the server's own types carry their character set and go
// out as they are.
constexpr const char* kJson = "application/json; charset=utf-8";

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The length test in ends() keeps name.size() - n from wrapping below zero on short names. For
// "app.js" and ".js" it compares from position 3. An unlisted suffix gets the generic type, and
// nosniff tells browsers not to guess a better one.
const char* content_type_of(const std::string& name) {
  auto ends = [&](const char* suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".svg")) return "image/svg+xml; charset=utf-8";
  return "application/octet-stream";
}

void send(httplib::Response& res, const Reply& r) {
  res.status = r.status;
  res.set_header("Cache-Control", "no-store");
  // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; by default dump()
  // would throw. Replies quote request text cut at 80 bytes, which can split a character.
  res.set_content(r.body.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
}

// emplace leaves an existing key alone, so of a parameter given twice the value met first is kept.
Params params_of(const httplib::Request& req) {
  Params p;
  for (const auto& [k, v] : req.params) p.emplace(k, v);
  return p;
}

// Names the methods that only read, so an unfamiliar method counts as a change and gets the
// stricter checks.
bool state_changing(const std::string& method) { return method != "GET" && method != "HEAD" && method != "OPTIONS"; }

}  // namespace

WebServer::WebServer(const ServeOptions& o) : s_(std::make_unique<State>(o)) {
  State& s = *s_;
  httplib::Server& h = s.http;
  h.set_payload_max_length(kMaxBody);
  // Answers go out whole at once: no wait for an acknowledgement first.
  h.set_tcp_nodelay(true);
  h.set_read_timeout(10, 0);
  h.set_write_timeout(30, 0);
  // An idle connection is closed soon: an ending server waits for them.
  h.set_keep_alive_timeout(1);
  // The policy allows no inline scripts or styles, so the page must load both from files of this
  // server.
  h.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                         {"X-Frame-Options", "DENY"},
                         {"Referrer-Policy", "no-referrer"},
                         {"Cross-Origin-Resource-Policy", "same-origin"},
                         {"Content-Security-Policy",
                          "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
                          "frame-ancestors 'none'; form-action 'self'"}});

  // A page of another site must get nothing: not through a name that
  // resolves here (DNS rebinding), not by sending us a change.
  h.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
    // A missing Host header reads as an empty string, which matches no entry and is refused.
    const std::string host = lower(req.get_header_value("Host"));
    if (std::find(s.hosts.begin(), s.hosts.end(), host) == s.hosts.end()) {
      send(res, error_reply(421, "this server answers only requests addressed to itself (Host " +
                                     (s.hosts.empty() ? std::string() : s.hosts.front()) + "), not to \"" +
                                     host.substr(0, 80) + "\""));
      // Handled ends the request here, before any route runs; Unhandled, at the end, lets routing
      // go on.
      return httplib::Server::HandlerResponse::Handled;
    }
    if (state_changing(req.method)) {
      const std::string origin = lower(req.get_header_value("Origin"));
      // Clients other than browsers often send no Origin, so an empty one passes here.
      bool ours = origin.empty();
      for (const std::string& h : s.hosts) ours = ours || origin == "http://" + h;
      if (!ours || req.get_header_value("Sec-Fetch-Site") == "cross-site") {
        send(res, error_reply(403, "a change from another site (Origin \"" + origin.substr(0, 80) + "\") is refused"));
        return httplib::Server::HandlerResponse::Handled;
      }
      // rfind from position 0 is a prefix test, so "application/json; charset=utf-8" passes too. A
      // plain HTML form cannot send this type.
      if (req.method == "POST" && req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        send(res, error_reply(415, "the request's body must be JSON (Content-Type: application/json)"));
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  h.Get("/api/methods", [&s](const httplib::Request&, httplib::Response& res) { send(res, api_methods(s.library)); });
  h.Get("/api/value", [&s](const httplib::Request& req, httplib::Response& res) {
    send(res, api_value(s.library, params_of(req)));
  });
  h.Get("/api/texts", [&s](const httplib::Request&, httplib::Response& res) { send(res, api_texts(s.library)); });
  h.Get("/api/text", [&s](const httplib::Request& req, httplib::Response& res) {
    send(res, api_text(s.library, params_of(req)));
  });
  h.Get("/api/search", [&s](const httplib::Request& req, httplib::Response& res) {
    send(res, api_search(s.library, params_of(req)));
  });
  h.Get("/api/dictionary", [&s](const httplib::Request& req, httplib::Response& res) {
    send(res, api_dictionary(s.library, s.dictionaries, params_of(req)));
  });
  h.Get("/api/dictionaries", [&s](const httplib::Request&, httplib::Response& res) {
    send(res, api_dictionaries(s.dictionaries));
  });
  h.Post("/api/significance", [&s](const httplib::Request& req, httplib::Response& res) {
    send(res, api_start_significance(s.library, s.jobs, req.body));
  });
  // An id outside the pattern, such as one with capitals, matches no route and ends as a 404 from
  // the error handler.
  h.Get(R"(/api/jobs/([0-9a-f]{1,64}))", [&s](const httplib::Request& req, httplib::Response& res) {
    send(res, api_job(s.jobs, req.matches[1]));
  });
  h.Delete(R"(/api/jobs/([0-9a-f]{1,64}))", [&s](const httplib::Request& req, httplib::Response& res) {
    send(res, api_cancel_job(s.jobs, req.matches[1]));
  });
  // The page's own files, from memory; "/" is the page.
  h.Get(R"(/([a-z0-9_\-]*\.?[a-z]*))", [](const httplib::Request& req, httplib::Response& res) {
    // The name is only compared with the built-in assets, so no request path reaches the file
    // system.
    std::string name = req.matches[1];
    if (name.empty()) name = "index.html";
    for (const Asset& a : assets()) {
      if (name == a.name) {
        // no-cache lets the browser keep a copy but makes it ask again before using it.
        res.set_header("Cache-Control", "no-cache");
        res.set_content(a.bytes, a.size, content_type_of(name));
        return;
      }
    }
    send(res, error_reply(404, "there is nothing at /" + name.substr(0, 80)));
  });
  h.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // The library also calls this for error statuses the routes set themselves; their body already
    // says what is wrong and must be kept.
    if (!res.body.empty()) return;
    std::string what = "the request could not be answered";
    if (res.status == 404) what = "there is nothing at " + req.path.substr(0, 80);
    else if (res.status == 413) what = "the request is larger than " + std::to_string(kMaxBody) + " bytes";
    else if (res.status == 414) what = "the request's address is too long";
    else if (res.status == 400) what = "the request is not one this server understands";
    res.set_content(json{{"error", what}}.dump(-1, ' ', false, json::error_handler_t::replace), kJson);
  });
  // The exception's own text is left out of the answer.
  h.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(json{{"error", "the server failed on this request"}}.dump(), kJson);
  });
}

WebServer::~WebServer() { stop(); }

// On failure error is filled and hosts stays as it was.
bool WebServer::bind(std::string& error) {
  State& s = *s_;
  if (s.options.port == 0) {
    // Port 0 lets the system pick a free port; the number returned is needed for the Host values
    // below.
    s.port = s.http.bind_to_any_port(s.options.address);
    if (s.port <= 0) {
      error = "cannot listen on " + s.options.address;
      return false;
    }
  } else {
    if (!s.http.bind_to_port(s.options.address, s.options.port)) {
      error = "cannot listen on " + s.options.address + " port " + std::to_string(s.options.port) +
              " (in use, or not an address of this machine)";
      return false;
    }
    s.port = s.options.port;
  }
  const std::string p = ":" + std::to_string(s.port);
  s.hosts = {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
  if (s.options.listen_given) {
    const std::string a = lower(s.options.address);
    // A colon marks an IPv6 address, which a Host header carries in brackets: "::1" on port 8080
    // becomes "[::1]:8080".
    s.hosts.push_back((a.find(':') != std::string::npos ? "[" + a + "]" : a) + p);
  }
  return true;
}

int WebServer::port() const { return s_->port; }

// Blocks until stop() is called, so that call has to come from another thread or a handler.
void WebServer::serve() { s_->http.listen_after_bind(); }

// Does nothing unless the server is running, so the destructor can call it again after an earlier
// stop.
void WebServer::stop() {
  if (s_ && s_->http.is_running()) s_->http.stop();
}

}  // namespace server
