#include "platform/gtk/web/DesktopHttpClient.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace wrenlight::gtk {
namespace {

// How much of a body one read asks for.
constexpr std::size_t kChunkBytes = 64 * 1024;

std::string tooLargeError(std::size_t maximumBytes) {
  return "The response is larger than " + std::to_string(maximumBytes) + " bytes.";
}

// The address as libsoup takes it, when it is an http or https one with a host: nothing
// else (files, data, other protocols) is ever fetched on a server's or a file's word.
GUri* webAddress(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (!uri) {
    return nullptr;
  }
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool web =
      scheme &&
      (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
      host && *host;
  if (!web) {
    g_uri_unref(uri);
    return nullptr;
  }
  return uri;
}

void onClosed(GObject* source, GAsyncResult* result, gpointer) {
  g_input_stream_close_finish(G_INPUT_STREAM(source), result, nullptr);
  // The reference closeInBackground was given.
  g_object_unref(source);
}

// Closes a response body without waiting for it and lets go of it once closed; takes over
// the caller's reference.
void closeInBackground(GInputStream* stream) {
  g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, nullptr, onClosed, nullptr);
}

}  // namespace

struct DesktopHttpClient::Registry {
  std::set<Pending*> live;
  // Set when the client goes: from then on no completion runs.
  bool closed = false;
};

// One request in flight. It owns itself: the step that ends it (the response, a failure,
// or the refusal of a URL that cannot be fetched) deletes it, and every asynchronous step
// in between hands it on to the next.
struct DesktopHttpClient::Pending {
  std::weak_ptr<Registry> registry;
  std::function<void(const platform::HttpResponse&)> completion;
  GObjectPtr<SoupMessage> message;
  // Cancelled by the request's own time-out, by the client going away, or by a response that
  // is not read to its end.
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  // The body as libsoup gives it, once the headers are in.
  GObjectPtr<GInputStream> stream;
  std::size_t maximumBytes = platform::HttpRequest::kDefaultMaximumBytes;
  std::string body;
  // What one read fills; only what fits under the limit goes on into the body.
  std::array<char, kChunkBytes> chunk{};
  // The request's own time-out, if it has one; it goes with the request.
  SourceId timeout;
  bool timedOut = false;
  std::string error;

  explicit Pending(const std::shared_ptr<Registry>& owner) : registry(owner) {
    owner->live.insert(this);
  }
  ~Pending() {
    timeout.reset();
    // Only a request that ended some other way than succeed() or fail() still has its body.
    if (stream) {
      g_cancellable_cancel(cancellable.get());
      closeInBackground(stream.release());
    }
    if (auto owner = registry.lock()) {
      owner->live.erase(this);
    }
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  void readNext() {
    // Always a whole chunk, however little still fits: what goes beyond the limit is told by
    // the count read, and libsoup cannot read a chunked body a byte or two at a time.
    g_input_stream_read_async(stream.get(), chunk.data(), chunk.size(), G_PRIORITY_DEFAULT,
                              cancellable.get(), onRead, this);
  }

  // A response with the status the server gave, if it gave one.
  platform::HttpResponse answer() const {
    platform::HttpResponse response;
    response.status = static_cast<int>(soup_message_get_status(message.get()));
    return response;
  }

  void succeed() {
    platform::HttpResponse whole = answer();
    whole.body = std::move(body);
    // Read to its end: closed as usual, so the connection may serve the next request and the
    // cache keeps what it saw.
    closeInBackground(stream.release());
    complete(whole);
  }

  void fail(std::string why) {
    platform::HttpResponse failed = answer();
    failed.error = std::move(why);
    // Cancelled before the stream goes, so libsoup stops reading, drops the connection, and
    // its cache forgets the part it had started to keep.
    g_cancellable_cancel(cancellable.get());
    if (stream) {
      closeInBackground(stream.release());
    }
    complete(failed);
  }

  void fail(GError* failure) {
    std::string why = timedOut ? std::string("The request timed out.")
                               : std::string(failure ? failure->message : "The request failed.");
    if (failure) {
      g_error_free(failure);
    }
    fail(std::move(why));
  }

  void complete(const platform::HttpResponse& response) {
    auto owner = registry.lock();
    if (owner && !owner->closed && completion) {
      completion(response);
    }
  }
};

DesktopHttpClient::DesktopHttpClient(std::filesystem::path cacheFolder)
    : cacheFolder_(std::move(cacheFolder)), registry_(std::make_shared<Registry>()) {}

SoupSession* DesktopHttpClient::session() {
  // Made with the first request: a session loads GIO's proxy and TLS modules, and its cache
  // reads its index, which a program that starts without any download has no need to wait for.
  if (!session_) {
    session_ = GObjectPtr<SoupSession>::adopt(soup_session_new());
    std::error_code ignored;
    std::filesystem::create_directories(cacheFolder_, ignored);
    // A cache for this user alone may keep private responses too.
    cache_ =
        GObjectPtr<SoupCache>::adopt(soup_cache_new(cacheFolder_.c_str(), SOUP_CACHE_SINGLE_USER));
    soup_cache_load(cache_.get());
    soup_session_add_feature(session_.get(), SOUP_SESSION_FEATURE(cache_.get()));
  }
  return session_.get();
}

DesktopHttpClient::~DesktopHttpClient() {
  // First make sure no completion can run any more: cancelling may finish a request at once,
  // and flushing the cache below runs the main loop, with it the callbacks of the rest.
  registry_->closed = true;
  const std::set<Pending*> live = registry_->live;
  for (Pending* pending : live) {
    // One that an earlier cancellation finished is no longer registered.
    if (registry_->live.count(pending) != 0) {
      g_cancellable_cancel(pending->cancellable.get());
    }
  }
  if (!session_) {
    return;
  }
  soup_session_abort(session_.get());
  // What was fetched this run is there for the next one.
  soup_cache_flush(cache_.get());
  soup_cache_dump(cache_.get());
}

void DesktopHttpClient::fetch(
    const platform::HttpRequest& request,
    std::function<void(const platform::HttpResponse& response)> completion) {
  auto* pending = new Pending(registry_);
  pending->completion = std::move(completion);
  pending->maximumBytes = request.maximumBytes;

  GUri* address = webAddress(request.url);
  if (!address) {
    // Still answered on a later pass of the main loop, like every other request.
    pending->error = "unsupported URL: " + request.url;
    // The idle holds the request until it ends it, and nothing else ends a request refused
    // here (a client that goes away only keeps it from answering), so its source needs no
    // owner.
    g_idle_add(onRejected, pending);
    return;
  }
  pending->message =
      GObjectPtr<SoupMessage>::adopt(soup_message_new_from_uri(SOUP_METHOD_GET, address));
  g_uri_unref(address);
  SoupMessageHeaders* headers = soup_message_get_request_headers(pending->message.get());
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }

  // The session's own time-out would be the same for every request and counts idle time
  // only; a timer of its own gives each request its whole allowance, headers and body, so
  // a server that trickles a body forever is cut off too.
  if (std::isfinite(request.timeoutSeconds) && request.timeoutSeconds > 0) {
    const double milliseconds =
        std::min(request.timeoutSeconds * 1000.0, static_cast<double>(G_MAXUINT));
    pending->timeout.startTimeout(static_cast<guint>(std::lround(milliseconds)), onTimeout,
                                  pending);
  }

  soup_session_send_async(session(), pending->message.get(), G_PRIORITY_DEFAULT,
                          pending->cancellable.get(), onSent, pending);
}

void DesktopHttpClient::clearCache() {
  session();
  soup_cache_clear(cache_.get());
  // The index on disk would otherwise still list the removed files until the program ends.
  soup_cache_dump(cache_.get());
}

gboolean DesktopHttpClient::onTimeout(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->timeout.forget();
  pending->timedOut = true;
  // The step under way (the headers or a read) fails with this, and ends the request.
  g_cancellable_cancel(pending->cancellable.get());
  return G_SOURCE_REMOVE;
}

gboolean DesktopHttpClient::onRejected(gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  platform::HttpResponse response;
  response.error = pending->error;
  pending->complete(response);
  return G_SOURCE_REMOVE;
}

void DesktopHttpClient::onSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
  if (!stream) {
    pending->fail(error);
    return;
  }
  pending->stream = GObjectPtr<GInputStream>::adopt(stream);

  // A length announced beyond the limit fails the request before any of the body is read.
  // With a content coding the length is the coded one, and the limit applies to what is
  // read.
  SoupMessageHeaders* headers = soup_message_get_response_headers(pending->message.get());
  const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
  const bool uncoded = !coding || g_ascii_strcasecmp(coding, "identity") == 0;
  if (uncoded && soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
    const goffset length = soup_message_headers_get_content_length(headers);
    if (length < 0 || static_cast<std::uint64_t>(length) > pending->maximumBytes) {
      pending->fail(tooLargeError(pending->maximumBytes));
      return;
    }
    pending->body.reserve(static_cast<std::size_t>(length));
  }
  pending.release()->readNext();
}

void DesktopHttpClient::onRead(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (read < 0) {
    pending->fail(error);
    return;
  }
  if (read == 0) {
    pending->succeed();
    return;
  }
  const auto bytes = static_cast<std::size_t>(read);
  if (bytes > pending->maximumBytes - pending->body.size()) {
    pending->fail(tooLargeError(pending->maximumBytes));
    return;
  }
  pending->body.append(pending->chunk.data(), bytes);
  pending.release()->readNext();
}

}  // namespace wrenlight::gtk
