#pragma once
#include "storage/config.h"

namespace corvada::test {

// Changes the process-wide configuration for one test and puts the old one back afterwards.
class ScopedConfig {
public:
    template <typename Change>
    explicit ScopedConfig(Change change) : saved_(config()) {
        Config changed = saved_;
        change(changed);
        setConfig(changed);
    }
    ~ScopedConfig() { setConfig(saved_); }
    ScopedConfig(const ScopedConfig&) = delete;
    ScopedConfig& operator=(const ScopedConfig&) = delete;

private:
    Config saved_;
};

}  // namespace corvada::test
