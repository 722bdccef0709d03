#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace corvada::rtf {

// A small map from control-word names to values, looked up for every control word a document
// holds: open addressing in one flat array, with a hash cheap enough for names of a few letters.
// The names must outlive the map (they are string literals).
template <class V>
class WordMap {
public:
    WordMap() = default;
    WordMap(std::initializer_list<std::pair<std::string_view, V>> items)
    {
        for (const auto& [name, value] : items) emplace(name, value);
    }

    void emplace(std::string_view name, V value)
    {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        Slot& slot = slotFor(name);
        if (!slot.used) ++count_;
        slot = Slot{name, std::move(value), true};
    }

    // The value of name, or nullptr when the map does not hold it.
    const V* find(std::string_view name) const
    {
        if (slots_.empty()) return nullptr;
        const Slot& slot = const_cast<WordMap*>(this)->slotFor(name);
        return slot.used ? &slot.value : nullptr;
    }

private:
    struct Slot {
        std::string_view name;
        V value{};
        bool used = false;
    };

    // Length, first, middle and last letter: enough to tell control words apart cheaply.
    static std::uint32_t hash(std::string_view s)
    {
        if (s.empty()) return 0;
        std::uint32_t h = static_cast<std::uint32_t>(s.size());
        h = h * 131 + static_cast<unsigned char>(s.front());
        h = h * 131 + static_cast<unsigned char>(s[s.size() / 2]);
        h = h * 131 + static_cast<unsigned char>(s.back());
        return (h * 2654435761u) >> 8;
    }

    // Names are a few letters: a plain loop beats a call into the C library.
    static bool same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    Slot& slotFor(std::string_view name)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(name) & mask;; i = (i + 1) & mask)
            if (!slots_[i].used || same(slots_[i].name, name)) return slots_[i];
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        count_ = 0;
        for (Slot& s : old)
            if (s.used) emplace(s.name, std::move(s.value));
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace corvada::rtf
