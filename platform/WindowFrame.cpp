/*
 * Reads the frame a window manager puts around a Qt top-level window straight from the X server,
 * over the xcb connection Qt already holds. Properties are read with blocking round trips through
 * Values, whose replies ReplyOf frees, and atom names are interned once into a process-wide map.
 * ToldFrame reads _NET_FRAME_EXTENTS. AskFrame, when nothing is set yet, uses Supported to check
 * that a live EWMH window manager lists the request hint, sends _NET_REQUEST_FRAME_EXTENTS to the
 * root window, then polls ToldFrame until its deadline. Off X, ToldFrame falls back on Qt's
 * frameMargins, and the other two report nothing.
 */
#include "platform/WindowFrame.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// xcb hands every reply back in malloc'd memory that the caller must free, so free() is the
// matching release.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
// Holding replies in ReplyOf frees them on every return path, including the early returns after a
// failed check.
template <typename Type>
using ReplyOf = std::unique_ptr<Type, FreeReply>;

// The program's connection to the X display; null on any other platform.
xcb_connection_t* Connection()
{
  // qGuiApp is null before the application object exists, and nativeInterface yields null when the
  // platform is not X11, so either case ends in a null connection.
  const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Names are interned once: each asks the X server.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
  // The cache is keyed by name alone and lives for the whole process. A failed intern is not
  // stored, so the next call for that name asks the server again.
  static std::map<std::string, xcb_atom_t> interned;
  const auto known = interned.find(name);
  if (known != interned.end())
    return known->second;
  // The second argument, 0, is only_if_exists false, so the server creates the atom if it has none
  // by that name.
  const ReplyOf<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  // A null reply means the request failed. XCB_ATOM_NONE matches no real property or list entry,
  // so the callers' lookups come out empty.
  if (!reply)
    return XCB_ATOM_NONE;
  return interned.emplace(name, reply->atom).first->second;
}

// The 32-bit values of a window's property of the given type; none when it is not set.
std::optional<std::vector<uint32_t>> Values(xcb_connection_t* connection, xcb_window_t window, const char* property,
                                            xcb_atom_t type)
{
  // The reads are limited to 1024 32-bit units from offset 0, which is far more than the 4 extents
  // or a supported-hints list need.
  const ReplyOf<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, Atom(connection, property), type, 0, 1024), nullptr));
  // A property of another type or format is treated as unset, so a malformed value is never read
  // as 32-bit numbers.
  if (!reply || reply->type != type || reply->format != 32)
    return std::nullopt;
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length counts bytes for this format, so dividing by 4 gives the number of values;
  // for example, 16 bytes of extents make 4 values.
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The native window of a top-level window that has one, or 0.
xcb_window_t NativeWindow(const QWidget& window)
{
  // window() climbs to the top-level widget. Checking handle() first means winId() is only called
  // once the platform window already exists, so this lookup never creates one.
  const QWindow* handle = window.window()->windowHandle();
  return handle != nullptr && handle->handle() != nullptr ? xcb_window_t(handle->winId()) : xcb_window_t(0);
}

// The root window is taken from the query-tree reply for the window, so messages go to the root of
// the screen the window is on; the result is 0 when the query fails.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window)
{
  const ReplyOf<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  return reply ? reply->root : xcb_window_t(0);
}

// Whether the window manager says it supports the hint (its root's _NET_SUPPORTED), and is
// still there to do so (its check window names itself).
bool Supported(xcb_connection_t* connection, xcb_window_t root, const char* hint)
{
  // EWMH window managers keep a check window; the root names it, and the check window names
  // itself.
  const auto check = Values(connection, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
  if (!check || check->empty())
    return false;
  const auto itself = Values(connection, check->front(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
  // A check window that no longer names itself means a stale root property left by a window
  // manager that has exited, so nothing is claimed as supported.
  if (!itself || itself->empty() || itself->front() != check->front())
    return false;
  const auto supported = Values(connection, root, "_NET_SUPPORTED", XCB_ATOM_ATOM);
  // Searches _NET_SUPPORTED for the hint's interned atom.
  return supported && std::count(supported->begin(), supported->end(), Atom(connection, hint)) > 0;
}

// Sends the EWMH client message asking the window manager to set _NET_FRAME_EXTENTS on a window
// that may not be mapped yet.
void RequestFrame(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
  // Value-initialising the event zeroes its data words, which this request leaves unused.
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = window;
  request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
  // The EWMH convention is to send client messages to the root with the substructure redirect and
  // notify masks, so that the window manager, which selects them on the root, receives the
  // message.
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  // Flushing pushes the request out at once, so the polling that follows is not waiting on a
  // message still sitting in the output buffer.
  xcb_flush(connection);
}

}  // namespace

// Reads whatever has been published at the moment of the call and never waits.
std::optional<QMargins> ToldFrame(const QWidget& window)
{
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) {
    const QWindow* handle = window.window()->windowHandle();
    // All-zero margins count as not known, so even a genuinely frameless window off X gives no
    // answer.
    const QMargins guessed = handle != nullptr ? handle->frameMargins() : QMargins();
    return guessed.isNull() ? std::nullopt : std::optional<QMargins>(guessed);
  }
  const xcb_window_t native = NativeWindow(window);
  // Without a native window there is no X property to read.
  if (native == 0)
    return std::nullopt;
  const auto extents = Values(connection, native, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
  // _NET_FRAME_EXTENTS holds exactly four cardinals; any other count is treated as not told.
  if (!extents || extents->size() != 4)
    return std::nullopt;
  const std::vector<uint32_t>& told = *extents;  // left, right, top, bottom
  // The property order is left, right, top, bottom, while QMargins takes left, top, right, bottom.
  // For example, extents {4, 4, 30, 4} become QMargins(4, 30, 4, 4).
  return QMargins(int(told[0]), int(told[2]), int(told[1]), int(told[3]));
}

std::optional<QMargins> AskFrame(const QWidget& window, int patienceMs)
{
  // A frame that has already been told is returned without sending a request.
  if (std::optional<QMargins> told = ToldFrame(window))
    return told;
  xcb_connection_t* connection = Connection();
  const xcb_window_t native = NativeWindow(window);
  if (connection == nullptr || native == 0)
    return std::nullopt;
  const xcb_window_t root = RootOf(connection, native);
  // Without support for the request hint, nothing would ever answer, so the call returns at once
  // instead of waiting out patienceMs.
  if (!Supported(connection, root, "_NET_REQUEST_FRAME_EXTENTS"))
    return std::nullopt;
  RequestFrame(connection, root, native);
  // The window manager answers through its own event loop, usually within a millisecond.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  // Each pass makes a fresh server round trip through ToldFrame and does not need the Qt event
  // loop. With patienceMs of 0 or less, the frame is checked once after the request and the loop
  // then gives up.
  for (;;) {
    if (std::optional<QMargins> told = ToldFrame(window))
      return told;
    if (std::chrono::steady_clock::now() >= deadline)
      return std::nullopt;
    // Sleeping 2 ms between checks blocks the calling thread for at most about patienceMs in
    // total.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool WindowManagerTellsFrames(const QWidget& window)
{
  xcb_connection_t* connection = Connection();
  const xcb_window_t native = NativeWindow(window);
  // The checks run in order, so no root query is made off X or before the window has a native
  // handle.
  return connection != nullptr && native != 0 && Supported(connection, RootOf(connection, native), "_NET_FRAME_EXTENTS");
}

}  // namespace platform
