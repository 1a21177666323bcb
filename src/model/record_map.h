#pragma once
// A map from record id to record that keeps the order of insertion: the order of the project document and
// the drawing order. Storing under an id that is present replaces that record in its place.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kolvera {

template <class T>
class RecordMap {
 public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  T* find(std::int64_t id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &items_[it->second];
  }
  const T* find(std::int64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &items_[it->second];
  }
  bool contains(std::int64_t id) const { return index_.count(id) != 0; }

  // Pointers and references into the map are invalidated by put and erase.
  T& put(T&& record) { return put_impl(std::move(record)); }
  T& put(const T& record) { return put_impl(record); }

  // Puts every record of `records` in order, as put would one after the other: a record whose id is
  // present (in the map or earlier in `records`) replaces that one in its place.
  void append(std::vector<T>&& records) {
    if (!items_.empty()) {
      reserve(items_.size() + records.size());
      for (T& r : records) put(std::move(r));
      return;
    }
    items_ = std::move(records);
    index_.clear();
    index_.reserve(items_.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const auto [it, fresh] = index_.emplace(items_[i].id, kept);
      if (!fresh) {
        items_[it->second] = std::move(items_[i]);
        continue;
      }
      if (kept != i) items_[kept] = std::move(items_[i]);
      ++kept;
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.end());
  }

  bool erase(std::int64_t id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    const std::size_t pos = it->second;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    index_.erase(it);
    for (auto& [k, v] : index_)
      if (v > pos) --v;
    return true;
  }

  // Removes every record for which pred(record) holds, keeping the order of the others, in one pass
  // over the map however many go. Returns how many went.
  template <class Pred>
  std::size_t erase_if(Pred pred) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (pred(static_cast<const T&>(items_[i]))) {
        index_.erase(items_[i].id);
        continue;
      }
      if (kept != i) {
        items_[kept] = std::move(items_[i]);
        index_[items_[kept].id] = kept;
      }
      ++kept;
    }
    const std::size_t gone = items_.size() - kept;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.end());
    return gone;
  }

  void clear() {
    items_.clear();
    index_.clear();
  }
  void reserve(std::size_t n) {
    items_.reserve(n);
    index_.reserve(n);
  }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const std::vector<T>& items() const { return items_; }
  T& at_index(std::size_t i) { return items_[i]; }
  const T& at_index(std::size_t i) const { return items_[i]; }

 private:
  template <class U>
  T& put_impl(U&& record) {
    auto it = index_.find(record.id);
    if (it != index_.end()) {
      items_[it->second] = std::forward<U>(record);
      return items_[it->second];
    }
    index_.emplace(record.id, items_.size());
    items_.push_back(std::forward<U>(record));
    return items_.back();
  }

  std::vector<T> items_;
  std::unordered_map<std::int64_t, std::size_t> index_;
};

}  // namespace kolvera
