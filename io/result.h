#pragma once
// What a step gives back: the value, or why there is none, in the program's
// own words and without the picture's name (which whoever says it puts in
// front). One shape for every step of reading, drawing, saving and writing,
// in picture/, capture/, show/ and every front end, so that a failure is
// never a bool beside a string, nor an exception past the step.
#include <string>
#include <utility>
#include <variant>

namespace retroview {

struct Failure {
  std::string why;
};

// The value of a step that gives nothing but its success.
struct Done {};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT: a value is a result
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT: so is a failure

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<T>(state_); }
  const T& operator*() const { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T* operator->() const { return &std::get<T>(state_); }
  const std::string& why() const { return std::get<Failure>(state_).why; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace retroview
