#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wrenlight {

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

 private:
  std::shared_ptr<State> state_;
};

}  // namespace wrenlight
