#include "preview_server.h"

#include <httplib.h>
#include <sys/random.h>

#include <cstdio>
#include <cstring>

#include <stripehost/text/json_text.h>
#include "guarded_server.h"
#include "module_worker.h"
#include "page_assets.h"
#include "page_values.h"

namespace {

// Nothing the page loads comes from elsewhere, and nothing runs inline.
constexpr const char* kContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The largest request body the page sends is five short numbers.
constexpr size_t kLongestBody = 1024;

// Gives 32 hexadecimal characters from 16 random bytes. A failure throws, and as Routes makes its
// token while being constructed, no server then exists without one.
std::string randomToken() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error(std::string("no random token: ") + std::strerror(errno));
    got += static_cast<size_t>(n);
  }
  std::string token;
  for (const unsigned char byte : bytes) {
    // Room for two digits and the closing zero; %02x keeps a leading zero, so byte 10 adds "0a"
    // and the length stays fixed.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    token += hex;
  }
  return token;
}

// Compares every byte, so the time taken tells nothing about the token.
bool sameToken(const std::string& given, const std::string& token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  // A differing bit stays set through the later ORs, so one wrong byte anywhere leaves the result
  // nonzero.
  for (size_t i = 0; i < token.size(); ++i)
    difference = static_cast<unsigned char>(difference | (given[i] ^ token[i]));
  return difference == 0;
}

bool isApi(const httplib::Request& request) { return request.path.rfind("/api/", 0) == 0; }

// The page reads every refusal of the API as JSON and shows its reason; a
// person who opened an address by hand gets a small page saying what to do.
void refuse(const httplib::Request& request, httplib::Response& response, int status, const std::string& why) {
  response.status = status;
  if (isApi(request)) return response.set_content("{\"error\":" + jsonString(why) + "}", "application/json");
  std::string escaped;
  for (const char c : why) {
    switch (c) {
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '&': escaped += "&amp;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  response.set_content("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>stripehost preview</title>"
                       "</head><body><h1>stripehost preview</h1><p>" +
                           escaped + "</p></body></html>\n",
                       "text/html; charset=utf-8");
}

// Said for a token that is not this server's: the page was opened from a
// preview that has ended (the server started again with a new token), or
// the address was typed without it.
constexpr const char* kNoToken =
    "this page belongs to a stripehost preview that has ended, or its address lacks the token: "
    "open the address stripehost preview printed when it started (it ends in ?token=...)";

// The page reads a picture as: 4 bytes of little-endian JSON length, the
// JSON, then width x height x 4 RGBA bytes.
void sendPicture(httplib::Response& response, const std::string& json, const PagePicture& picture) {
  std::string body;
  body.reserve(4 + json.size() + picture.rgba.size());
  const auto length = static_cast<uint32_t>(json.size());
  for (int shift = 0; shift < 32; shift += 8) body += static_cast<char>((length >> shift) & 0xff);
  body += json;
  body.append(reinterpret_cast<const char*>(picture.rgba.data()), picture.rgba.size());
  // Moved, not copied: a 4K frame is 33 MB.
  response.body = std::move(body);
  response.set_header("Content-Type", "application/octet-stream");
}

std::string pictureJson(const PagePicture& picture) {
  return "\"width\":" + std::to_string(picture.width) + ",\"height\":" + std::to_string(picture.height) +
         ",\"left\":" + std::to_string(picture.left) + ",\"top\":" + std::to_string(picture.top);
}

std::string writeJson(const WriteAnswer& answer) {
  return "{\"written\":" + std::string(answer.written ? "true" : "false") + ",\"message\":" +
         jsonString(answer.message) + ",\"path\":" + jsonString(answer.path) + "}";
}

}  // namespace

struct PreviewServer::Routes {
  ModuleWorker& worker;
  size_t frameCount;
  std::string token = randomToken();
  int port = 0;
  GuardedServer server;

  Routes(ModuleWorker& w, size_t count) : worker(w), frameCount(count) {}

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }

  // The names the browser may reach this server by: the loopback address,
  // or localhost, which resolves to it. Any other name may be a rebound DNS
  // name of a web page's.
  bool ourHost(const std::string& host) const {
    const std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
  }

  // A body is taken only with its length, and only when short: one sent
  // in chunks, or longer than any the page sends, is refused before a byte
  // of it is read, and the connection closed with it unread.
  static bool bodyRefused(const httplib::Request& request, httplib::Response& response) {
    const std::string length = request.get_header_value("Content-Length");
    if (request.has_header("Transfer-Encoding")) {
      refuse(request, response, 411, "a request body must come with its length (Content-Length), not in chunks");
    } else if (!length.empty() && (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos ||
                                   std::stoul(length) > kLongestBody)) {
      refuse(request, response, 413, "a request body is at most " + std::to_string(kLongestBody) + " bytes");
    } else {
      // httplib reads the body of a POST only: any other is left unread,
      // and must not be taken for the next request on the connection.
      if (request.method != "POST" && !length.empty() && length != "0") GuardedServer::closeAfterAnswer(response);
      return false;
    }
    GuardedServer::closeAfterAnswer(response);
    return true;
  }

  // Every request, once its head has arrived and before its body is read.
  bool admitted(const httplib::Request& request, httplib::Response& response) const {
    GuardedServer::headArrived();
    if (bodyRefused(request, response)) return false;
    const std::string host = request.get_header_value("Host");
    if (!ourHost(host)) {
      refuse(request, response, 403,
             "this server answers only to the Host 127.0.0.1:" + std::to_string(port) + " or localhost:" +
                 std::to_string(port));
      return false;
    }
    if (request.get_param_value_count("token") != 1 || !sameToken(request.get_param_value("token"), token)) {
      refuse(request, response, 403, kNoToken);
      return false;
    }
    // The page's own origin is the name it was opened by.
    if (request.has_header("Origin") && request.get_header_value("Origin") != "http://" + host) {
      refuse(request, response, 403, "requests from other origins are refused");
      return false;
    }
    return true;
  }

  // How many times a value was sent; text set when once.
  static size_t field(const httplib::Request& request, const char* name, std::string& text) {
    const size_t count = request.get_param_value_count(name);
    if (count == 1) text = request.get_param_value(name);
    return count;
  }

  std::optional<size_t> frameOf(const httplib::Request& request) const {
    std::string text;
    return parseFrameIndex(field(request, "frame", text) == 1 ? &text : nullptr, frameCount);
  }

  std::optional<FrameRegion> regionOf(const httplib::Request& request) const {
    std::string texts[4];
    const std::string* sides[4] = {};
    const char* const names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
      const size_t count = field(request, names[i], texts[i]);
      if (count > 1) return std::nullopt;
      if (count == 1) sides[i] = &texts[i];
    }
    return parseFrameRegion(sides);
  }

  std::optional<RenderOrder> orderOf(const httplib::Request& request) const {
    std::string page, sequence;
    const size_t pages = field(request, "page", page), sequences = field(request, "seq", sequence);
    if (pages > 1 || sequences > 1) return std::nullopt;
    return parseRenderOrder(pages == 1 ? &page : nullptr, sequences == 1 ? &sequence : nullptr);
  }

  // The page's values from the request's body; nothing, and the request
  // answered with the refusal, when they are not values the panel takes.
  static std::optional<PageValues> valuesOf(const httplib::Request& request, httplib::Response& response) {
    std::string refusal;
    auto values = parsePageValues([&](const char* name, std::string& text) { return field(request, name, text); },
                                  refusal);
    if (!values) {
      response.status = 422;
      response.set_content("{\"refused\":" + jsonString(refusal) + "}", "application/json");
    }
    return values;
  }

  void install() {
    server.set_payload_max_length(kLongestBody);
    server.set_keep_alive_max_count(1000);
    server.set_tcp_nodelay(true);
    // SO_REUSEADDR alone: httplib's default also sets SO_REUSEPORT, which
    // would let another program of this user bind the same port beside us.
    server.set_socket_options([](socket_t socket) {
      const int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_default_headers({{"Content-Security-Policy", kContentPolicy},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Cache-Control", "no-store"},
                                {"X-Frame-Options", "DENY"},
                                {"Cross-Origin-Resource-Policy", "same-origin"}});
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      return admitted(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                         : httplib::Server::HandlerResponse::Handled;
    });

    server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
      std::string page(kPageHtml.bytes, kPageHtml.size);
      for (size_t at = page.find("{{token}}"); at != std::string::npos; at = page.find("{{token}}", at))
        page.replace(at, 9, token);
      response.set_content(page, "text/html; charset=utf-8");
    });
    server.Get("/preview.js", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kPageScript.bytes, kPageScript.size, "text/javascript; charset=utf-8");
    });
    server.Get("/preview.css", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kPageStyle.bytes, kPageStyle.size, "text/css; charset=utf-8");
    });
    server.Get("/favicon.svg", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kPageIcon.bytes, kPageIcon.size, "image/svg+xml");
    });
    server.Get("/api/state", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(worker.stateJson(), "application/json");
    });
    server.Get("/api/before", [this](const httplib::Request& request, httplib::Response& response) {
      const auto frame = frameOf(request);
      if (!frame) return refuse(request, response, 400, "no such frame");
      PagePicture picture;
      std::string error;
      if (!worker.before(*frame, picture, error))
        return response.set_content("{\"error\":" + jsonString(error) + "}", "application/json");
      sendPicture(response, "{" + pictureJson(picture) + "}", picture);
    });
    server.Post("/api/render", [this](const httplib::Request& request, httplib::Response& response) {
      const auto frame = frameOf(request);
      if (!frame) return refuse(request, response, 400, "no such frame");
      const auto region = regionOf(request);
      if (!region) return refuse(request, response, 400, "no such region of the frame");
      const auto order = orderOf(request);
      if (!order) return refuse(request, response, 400, "no such page or sequence");
      const auto values = valuesOf(request, response);
      if (!values) return;
      const RenderAnswer answer = worker.render(*frame, *values, *region, *order);
      switch (answer.kind) {
        case RenderAnswer::Superseded:
          return response.set_content("{\"superseded\":true}", "application/json");
        case RenderAnswer::Failed:
          return response.set_content("{\"error\":" + jsonString(answer.error) +
                                          ",\"messages\":" + (answer.messagesJson.empty() ? "[]" : answer.messagesJson) + "}",
                                      "application/json");
        case RenderAnswer::Drawn:
          response.set_header("Server-Timing", "panel;dur=" + std::to_string(answer.panelMs) +
                                                   ", filter;dur=" + std::to_string(answer.filterMs));
          return sendPicture(response,
                             "{" + pictureJson(answer.picture) + ",\"controls\":" + answer.controlsJson +
                                 ",\"messages\":" + answer.messagesJson +
                                 ",\"noBands\":" + jsonString(answer.noBands) + "}",
                             answer.picture);
      }
    });
    // Save and Export carry the page's values, so each page writes what it
    // shows, whatever another page sent since.
    server.Post("/api/save", [this](const httplib::Request& request, httplib::Response& response) {
      const auto values = valuesOf(request, response);
      if (!values) return;
      response.set_content(writeJson(worker.saveSettings(*values)), "application/json");
    });
    server.Post("/api/export", [this](const httplib::Request& request, httplib::Response& response) {
      const auto frame = frameOf(request);
      if (!frame) return refuse(request, response, 400, "no such frame");
      const auto values = valuesOf(request, response);
      if (!values) return;
      response.set_content(writeJson(worker.exportFrame(*frame, *values)), "application/json");
    });
    // Whatever else the API is asked is answered in the form the page reads.
    server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
      if (!response.body.empty()) return;
      refuse(request, response, response.status,
             response.status == 404 ? "no such address" : "the request was refused (" + std::to_string(response.status) + ")");
    });
  }
};

PreviewServer::PreviewServer(ModuleWorker& worker, size_t frameCount)
    : routes_(std::make_unique<Routes>(worker, frameCount)) {
  routes_->install();
}

PreviewServer::~PreviewServer() = default;

// Stores the port only once the socket is bound. With port 0 the system chooses, and the number it
// gives, say 40123, is what Host must then name. run needs a bind that succeeded.
bool PreviewServer::bind(int port, std::string& error) {
  httplib::Server& server = routes_->server;
  if (port == 0) {
    routes_->port = server.bind_to_any_port("127.0.0.1");
    if (routes_->port > 0) return true;
  } else if (server.bind_to_port("127.0.0.1", port)) {
    routes_->port = port;
    return true;
  }
  error = port == 0 ? "cannot listen on 127.0.0.1" : "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                                          std::strerror(errno);
  return false;
}

// Meaningful only after bind has succeeded, since the port is part of it.
std::string PreviewServer::address() const {
  return routes_->origin() + "/?token=" + routes_->token;
}

void PreviewServer::run() { routes_->server.listen_after_bind(); }

void PreviewServer::stop() { routes_->server.stop(); }
