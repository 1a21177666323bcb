#pragma once
#include <memory>

namespace kolvera {

// A value kept on the heap only while there is one: for members seldom set in records that are many
// (every patch row, and the undo steps' copies of them). Copies copy the value; two are equal when
// both hold none or both hold equal values.
template <class T>
class Seldom {
 public:
  Seldom() = default;
  Seldom(const Seldom& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Seldom(Seldom&&) noexcept = default;
  Seldom& operator=(const Seldom& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Seldom& operator=(Seldom&&) noexcept = default;
  Seldom& operator=(T value) {
    p_ = std::make_unique<T>(std::move(value));
    return *this;
  }
  explicit operator bool() const { return p_ != nullptr; }
  const T& operator*() const { return *p_; }
  T& operator*() { return *p_; }
  const T* operator->() const { return p_.get(); }
  T* operator->() { return p_.get(); }
  bool operator==(const Seldom& o) const { return p_ && o.p_ ? *p_ == *o.p_ : !p_ == !o.p_; }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace kolvera
