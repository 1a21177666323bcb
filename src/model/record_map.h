#pragma once
// A map from record id to record that keeps the order of insertion: the order of the project document and
// the drawing order. Storing under an id that is present replaces that record in its place.
//
// The records are kept in chunks shared copy-on-write. share() hands out the chunks as they are (an undo
// step keeps them, so fifty steps over a large project cost little more than the project), and the map
// copies a chunk before it changes a record of it while anyone else holds that chunk. Reading therefore
// goes through const access: a non-const find, at_index or iteration copies whatever shared chunk it
// reaches. A chunk shrinks where a record is erased, so removing a record leaves the other chunks shared.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kolvera {

// Records per chunk: changing one record copies its chunk while an undo step shares it. Kinds whose
// records are large (placed pictures) take fewer.
template <class T>
struct RecordChunk {
  static constexpr std::size_t size = 64;
};

template <class T>
class RecordMap {
 public:
  static constexpr std::size_t CHUNK = RecordChunk<T>::size;
  using Chunk = std::vector<T>;

  // The records as they are now, held by their chunks: cheap to copy, and it never changes.
  struct Shared {
    std::vector<std::shared_ptr<const Chunk>> chunks;
    std::size_t size = 0;
  };

  // Random access over the records in order; Ref is T& or const T&.
  template <class Ref>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = Ref;
    using pointer = std::remove_reference_t<Ref>*;

    Iter() = default;
    explicit Iter(T* const* p) : p_(p) {}
    Ref operator*() const { return **p_; }
    pointer operator->() const { return *p_; }
    Ref operator[](difference_type n) const { return *p_[n]; }
    Iter& operator++() { return ++p_, *this; }
    Iter operator++(int) { return Iter(p_++); }
    Iter& operator--() { return --p_, *this; }
    Iter operator--(int) { return Iter(p_--); }
    Iter& operator+=(difference_type n) { return p_ += n, *this; }
    Iter& operator-=(difference_type n) { return p_ -= n, *this; }
    friend Iter operator+(Iter a, difference_type n) { return a += n; }
    friend Iter operator+(difference_type n, Iter a) { return a += n; }
    friend Iter operator-(Iter a, difference_type n) { return a -= n; }
    friend difference_type operator-(Iter a, Iter b) { return a.p_ - b.p_; }
    friend bool operator==(Iter a, Iter b) { return a.p_ == b.p_; }
    friend auto operator<=>(Iter a, Iter b) { return a.p_ <=> b.p_; }

   private:
    T* const* p_ = nullptr;
  };
  using iterator = Iter<T&>;
  using const_iterator = Iter<const T&>;

  RecordMap() = default;

  const T* find(std::int64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : at_[it->second];
  }
  T* find(std::int64_t id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &at_index(it->second);
  }
  bool contains(std::int64_t id) const { return index_.count(id) != 0; }
  // The place of a record in the order, or npos.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t position(std::int64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? npos : it->second;
  }
  // The place of this very record (not a copy of it), or npos.
  std::size_t position_of(const T& record) const {
    const std::size_t i = position(record.id);
    return i != npos && at_[i] == &record ? i : npos;
  }

  // Pointers and references into the map are invalidated by put and erase, and by any non-const access
  // after share().
  T& put(T&& record) { return put_impl(std::move(record)); }
  T& put(const T& record) { return put_impl(record); }

  // Puts every record of `records` in order, as put would one after the other.
  void append(std::vector<T>&& records) {
    reserve(size() + records.size());
    for (T& r : records) put(std::move(r));
  }

  // For a load that reads records in their places: the empty map takes `n` default records, whose places
  // are returned, to be filled by any thread. finish_fill then keeps the first `kept` of them, gives the
  // ids their index and puts `rest` after them; until then the map is not to be used otherwise.
  std::span<T* const> fill(std::size_t n) {
    clear();
    chunks_.reserve(n / CHUNK + 1);
    at_.reserve(n);
    for (std::size_t first = 0; first < n; first += CHUNK) {
      auto c = std::make_shared<Chunk>(std::min(CHUNK, n - first));
      for (T& r : *c) at_.push_back(&r);
      chunks_.push_back(std::move(c));
      starts_.push_back(at_.size());
    }
    return {at_.data(), at_.size()};
  }
  void finish_fill(std::size_t kept, std::vector<T>&& rest) {
    if (kept < at_.size()) {
      while (!chunks_.empty() && starts_[chunks_.size() - 1] >= kept) {
        chunks_.pop_back();
        starts_.pop_back();
      }
      if (!chunks_.empty()) {
        own(chunks_.size() - 1).resize(kept - starts_[chunks_.size() - 1]);
        starts_.back() = kept;
      }
      at_.resize(kept);
    }
    index_.reserve(at_.size() + rest.size());
    bool repeated = false;
    for (std::size_t i = 0; i < at_.size() && !repeated; ++i)
      repeated = !index_.emplace(at_[i]->id, i).second;
    if (repeated) {  // a later record of an id replaces the earlier one in its place, as put does
      std::vector<T> all;
      all.reserve(at_.size() + rest.size());
      for (T* r : at_) all.push_back(std::move(*r));
      for (T& r : rest) all.push_back(std::move(r));
      clear();
      append(std::move(all));
      return;
    }
    for (T& r : rest) put(std::move(r));
  }

  bool erase(std::int64_t id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    const std::size_t pos = it->second;
    const std::size_t k = chunk_at(pos);
    Chunk& c = own(k);
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(pos - starts_[k]));
    at_.erase(at_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (std::size_t j = pos - starts_[k]; j < c.size(); ++j) at_[starts_[k] + j] = &c[j];
    for (std::size_t j = k + 1; j < starts_.size(); ++j) --starts_[j];
    if (c.empty()) {
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(k));
      starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    }
    index_.erase(it);
    for (auto& [key, v] : index_)
      if (v > pos) --v;
    return true;
  }

  // Removes every record for which pred(record) holds, keeping the order of the others, in one pass
  // over the map however many go; chunks without such a record stay shared. Returns how many went.
  template <class Pred>
  std::size_t erase_if(Pred pred) {
    std::size_t gone = 0, first_moved = npos;
    std::vector<char> hit;
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
      const Chunk& seen = *chunks_[k];
      hit.assign(seen.size(), 0);
      bool any = false;
      for (std::size_t j = 0; j < seen.size(); ++j)
        any |= (hit[j] = pred(static_cast<const T&>(seen[j]))) != 0;
      if (!any) continue;
      if (first_moved == npos) first_moved = starts_[k];
      Chunk& c = own(k);
      std::size_t kept = 0;
      for (std::size_t j = 0; j < c.size(); ++j) {
        if (hit[j]) {
          index_.erase(c[j].id);
          continue;
        }
        if (kept != j) c[kept] = std::move(c[j]);
        ++kept;
      }
      gone += c.size() - kept;
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(kept), c.end());
    }
    if (gone == 0) return 0;
    std::erase_if(chunks_, [](const auto& c) { return c->empty(); });
    rebuild_places();
    for (std::size_t i = first_moved; i < at_.size(); ++i) index_[at_[i]->id] = i;
    return gone;
  }

  void clear() {
    chunks_.clear();
    starts_.assign(1, 0);
    at_.clear();
    index_.clear();
  }
  void reserve(std::size_t n) {
    chunks_.reserve(n / CHUNK + 1);
    starts_.reserve(n / CHUNK + 2);
    at_.reserve(n);
    index_.reserve(n);
  }
  std::size_t size() const { return at_.size(); }
  bool empty() const { return at_.empty(); }
  const_iterator begin() const { return const_iterator(at_.data()); }
  const_iterator end() const { return const_iterator(at_.data() + at_.size()); }
  // Iterating a map that is not const copies every shared chunk: for changing records, not for reading.
  iterator begin() {
    for (std::size_t k = 0; k < chunks_.size(); ++k) own(k);
    return iterator(at_.data());
  }
  iterator end() { return iterator(at_.data() + at_.size()); }
  const T& at_index(std::size_t i) const { return *at_[i]; }
  const T& operator[](std::size_t i) const { return *at_[i]; }
  T& at_index(std::size_t i) {
    own(chunk_at(i));
    return *at_[i];
  }

  Shared share() const { return {chunks_, size()}; }
  // Takes the records of `s`. Chunks held by both stay as they are; the ids are indexed again only where
  // they differ.
  void assign(const Shared& s) {
    const bool same_sizes = s.chunks.size() == chunks_.size() &&
                            std::equal(s.chunks.begin(), s.chunks.end(), chunks_.begin(),
                                       [](const auto& a, const auto& b) { return a->size() == b->size(); });
    bool same_ids = same_sizes;
    for (std::size_t k = 0; same_ids && k < chunks_.size(); ++k) {
      if (s.chunks[k] == chunks_[k]) continue;
      const Chunk &a = *s.chunks[k], &b = *chunks_[k];
      for (std::size_t j = 0; same_ids && j < a.size(); ++j) same_ids = a[j].id == b[j].id;
    }
    if (same_sizes) {
      for (std::size_t k = 0; k < chunks_.size(); ++k) {
        if (s.chunks[k] == chunks_[k]) continue;
        chunks_[k] = s.chunks[k];
        set_places(k);
      }
    } else {
      chunks_ = s.chunks;
      rebuild_places();
    }
    if (!same_ids) {
      index_.clear();
      index_.reserve(at_.size());
      for (std::size_t i = 0; i < at_.size(); ++i) index_.emplace(at_[i]->id, i);
    }
  }
  // How many chunks were copied because they were shared: what reading through non-const access costs.
  std::size_t copied_chunks() const { return copied_; }

 private:
  // The chunk that holds position i.
  std::size_t chunk_at(std::size_t i) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) -
           1;
  }
  // Chunk k, copied first if anyone else holds it.
  Chunk& own(std::size_t k) {
    std::shared_ptr<const Chunk>& c = chunks_[k];
    if (c.use_count() > 1) {
      auto copy = std::make_shared<Chunk>();
      copy->reserve(std::max(CHUNK, c->size()));
      copy->assign(c->begin(), c->end());
      c = std::move(copy);
      set_places(k);
      ++copied_;
    }
    // Every chunk is made here as a mutable vector; it is changed only while the map alone holds it.
    return const_cast<Chunk&>(*c);
  }
  void set_places(std::size_t k) {
    const Chunk& c = *chunks_[k];
    for (std::size_t j = 0; j < c.size(); ++j) at_[starts_[k] + j] = const_cast<T*>(&c[j]);
  }
  void rebuild_places() {
    starts_.assign(1, 0);
    at_.clear();
    for (const auto& c : chunks_) {
      for (const T& r : *c) at_.push_back(const_cast<T*>(&r));
      starts_.push_back(at_.size());
    }
  }

  template <class U>
  T& put_impl(U&& record) {
    auto it = index_.find(record.id);
    if (it != index_.end()) {
      T& r = at_index(it->second);
      r = std::forward<U>(record);
      return r;
    }
    if (chunks_.empty() || chunks_.back()->size() >= CHUNK) {
      auto c = std::make_shared<Chunk>();
      c->reserve(CHUNK);
      chunks_.push_back(std::move(c));
      starts_.push_back(starts_.back());
    }
    const std::size_t k = chunks_.size() - 1;
    Chunk& c = own(k);
    const T* before = c.data();
    c.push_back(std::forward<U>(record));
    at_.push_back(&c.back());
    if (c.data() != before) set_places(k);
    ++starts_.back();
    index_.emplace(c.back().id, at_.size() - 1);
    return c.back();
  }

  std::vector<std::shared_ptr<const Chunk>> chunks_;
  std::vector<std::size_t> starts_ = {0};  // where each chunk begins in the order; last: the size
  std::vector<T*> at_;                     // the record at each place
  std::unordered_map<std::int64_t, std::size_t> index_;
  std::size_t copied_ = 0;
};

}  // namespace kolvera
