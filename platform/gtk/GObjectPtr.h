#pragma once

// Owners for what GLib hands out: a reference (GObjectPtr), a signal handler
// (SignalConnection) and a timeout or idle (SourceId). Each ends what it holds when it goes, so
// nothing the desktop backend starts outlives the object it calls back.

#include <glib-object.h>

#include <utility>

namespace wrenlight::gtk {

// Owns one reference to a GObject and drops it when it goes away. Move-only, so every
// reference has exactly one owner.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns (a `_new` result, a "transfer full").
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Takes a new reference of its own (a "transfer none" result). A floating reference (a
  // fresh widget) is sunk, so the pointer owns it like any other.
  static GObjectPtr retain(T* object) {
    if (object) {
      g_object_ref_sink(object);
    }
    return GObjectPtr(object);
  }

  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) {
      g_object_unref(object);
    }
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives the reference away (to an API that takes ownership).
  T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// Disconnects one signal handler when it goes away, unless the instance is already gone
// (it holds the instance weakly).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong handler) : instance_(instance), handler_(handler) {
    if (instance_) {
      g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
    }
  }
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = other.instance_;
      handler_ = other.handler_;
      if (instance_) {
        g_object_remove_weak_pointer(G_OBJECT(instance_), &other.instance_);
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
      }
      other.instance_ = nullptr;
      other.handler_ = 0;
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { disconnect(); }

  explicit operator bool() const { return instance_ != nullptr; }

  void disconnect() {
    if (instance_) {
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      if (handler_ != 0 && g_signal_handler_is_connected(instance_, handler_)) {
        g_signal_handler_disconnect(instance_, handler_);
      }
    }
    instance_ = nullptr;
    handler_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong handler_ = 0;
};

// Removes one GLib source, a timeout or an idle, when it goes away or is reset, so that its
// callback never runs once the object it was given is gone. Move-only, so every source has
// exactly one owner.
//
// A callback that ends its source by returning G_SOURCE_REMOVE calls forget() first: GLib
// removes the source itself then, and removing an id GLib no longer knows is an error (the id
// may even have been given to another source by the time this owner goes).
class SourceId {
 public:
  SourceId() = default;
  SourceId(SourceId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  SourceId& operator=(SourceId&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  ~SourceId() { reset(); }

  // Starts a timeout on the default main context in place of the source held, if any; the
  // priority is g_timeout_add's unless given.
  void startTimeout(guint milliseconds, GSourceFunc callback, gpointer data,
                    gint priority = G_PRIORITY_DEFAULT, GDestroyNotify destroy = nullptr) {
    reset();
    id_ = g_timeout_add_full(priority, milliseconds, callback, data, destroy);
  }
  // Starts an idle on the default main context in place of the source held, if any; the
  // priority is g_idle_add's unless given.
  void startIdle(GSourceFunc callback, gpointer data, gint priority = G_PRIORITY_DEFAULT_IDLE,
                 GDestroyNotify destroy = nullptr) {
    reset();
    id_ = g_idle_add_full(priority, callback, data, destroy);
  }

  // Removes the source, if one is held; its callback does not run again.
  void reset() {
    if (const guint id = std::exchange(id_, 0)) {
      g_source_remove(id);
    }
  }
  // Lets go of the source without removing it: its callback is returning G_SOURCE_REMOVE.
  void forget() { id_ = 0; }

  explicit operator bool() const { return id_ != 0; }
  guint get() const { return id_; }

 private:
  guint id_ = 0;
};

}  // namespace wrenlight::gtk
