#include "platform/render/MeshBatcher.h"

#include <algorithm>

namespace sf::render {

void MeshBatcher::clear() {
    for (Bucket& b : buckets_) b.items.clear();
    batches_.clear();
    packed_.clear();
    total_ = 0;
}

void MeshBatcher::add(const BatchKey& key, const MeshInstance& instance) {
    std::uint64_t code = key.code();
    // Consecutive draws usually share a key (a stack of notes, a row of shelves).
    if (code != lastCode_) {
        auto it = index_.find(code);
        if (it == index_.end()) {
            it = index_.emplace(code, static_cast<std::uint32_t>(buckets_.size())).first;
            buckets_.push_back({key, {}});
        }
        lastCode_ = code;
        lastBucket_ = it->second;
    }
    buckets_[lastBucket_].items.push_back(instance);
    ++total_;
}

void MeshBatcher::finalize() {
    order_.clear();
    for (std::uint32_t i = 0; i < buckets_.size(); ++i)
        if (!buckets_[i].items.empty()) order_.push_back(i);
    std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return buckets_[a].key.code() < buckets_[b].key.code();
    });
    batches_.clear();
    packed_.clear();
    packed_.reserve(total_);
    for (std::uint32_t i : order_) {
        const Bucket& b = buckets_[i];
        batches_.push_back({b.key, static_cast<std::uint32_t>(packed_.size()),
                            static_cast<std::uint32_t>(b.items.size())});
        packed_.insert(packed_.end(), b.items.begin(), b.items.end());
    }
}

}  // namespace sf::render
