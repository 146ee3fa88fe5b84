#include "model/Bookmark.h"

#include <functional>
#include <utility>

namespace wrenlight {
namespace {

// How many members an aggregate has: the longest braced list of values it can be made from.
// `AnyValue` converts to whatever each member asks for. It is only ever named in
// unevaluated checks; the body is there because some compilers look into it anyway.
struct AnyValue {
  template <typename T>
  operator T() const {
    return T{};
  }
};

template <typename T, typename... Values>
consteval std::size_t memberCount() {
  if constexpr (requires { T{std::declval<Values>()..., AnyValue{}}; }) {
    return memberCount<T, Values..., AnyValue>();
  } else {
    return sizeof...(Values);
  }
}

struct CountedExample {
  std::string text;
  bool flag = false;
  std::optional<double> number;
};
static_assert(memberCount<CountedExample>() == 3, "memberCount must count the members");

// A member without a line in the table would be neither read, written nor hashed.
static_assert(memberCount<Bookmark>() == kBookmarkFieldCount,
              "every member of Bookmark needs its line in kBookmarkFields");

void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void combineMember(std::size_t& seed, const T& value) {
  combine(seed, std::hash<T>{}(value));
}

template <typename T>
void combineMember(std::size_t& seed, const std::optional<T>& value) {
  combine(seed, value.has_value() ? 1 : 0);
  if (value) {
    combineMember(seed, *value);
  }
}

}  // namespace
}  // namespace wrenlight

std::size_t std::hash<wrenlight::Bookmark>::operator()(
    const wrenlight::Bookmark& bookmark) const noexcept {
  std::size_t seed = 0;
  wrenlight::forEachBookmarkField(
      [&](const auto& field) { wrenlight::combineMember(seed, bookmark.*field.member); });
  return seed;
}
