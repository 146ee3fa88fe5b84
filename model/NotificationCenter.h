#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace wrenlight {

// A broadcast's name together with what it carries, so that a poster and an observer of one
// name cannot disagree about the payload.
template <typename Payload>
struct Notification {
  std::string_view name;
};

// In-process broadcasts by name. Delivery is synchronous: every observer registered for the
// name has run, in the order of registration, before `post` returns.
class NotificationCenter {
  struct Entry;
  struct State;

 public:
  // Keeps one observer registered; destroying it (or `reset`) ends the registration, so an
  // observer owned by an object never outlives it. Safe to destroy after the centre.
  class Registration {
   public:
    Registration() = default;
    Registration(Registration&&) noexcept = default;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration();

    void reset();
    bool active() const;

   private:
    friend class NotificationCenter;
    Registration(std::weak_ptr<State> state, std::shared_ptr<Entry> entry);

    std::weak_ptr<State> state_;
    std::shared_ptr<Entry> entry_;
  };

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  [[nodiscard]] Registration addObserver(std::string_view name, std::function<void()> observer);
  void post(std::string_view name);

  // An observer of a broadcast that carries `Payload`; it sees the payload of each post. (One
  // that needs only the name observes `notification.name`.)
  template <typename Payload>
  [[nodiscard]] Registration addObserver(
      Notification<Payload> notification,
      std::type_identity_t<std::function<void(const Payload&)>> observer) {
    return addEntry(notification.name, [observer = std::move(observer)](const void* payload) {
      if (payload) {
        observer(*static_cast<const Payload*>(payload));
      }
    });
  }
  template <typename Payload>
  void post(Notification<Payload> notification, const Payload& payload) {
    deliver(notification.name, &payload);
  }

 private:
  Registration addEntry(std::string_view name, std::function<void(const void*)> observer);
  void deliver(std::string_view name, const void* payload);

  std::shared_ptr<State> state_;
};

}  // namespace wrenlight
