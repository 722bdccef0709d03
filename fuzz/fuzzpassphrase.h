#pragma once
// The passphrase every sealed target uses: seeds made with `corvadactl seal` use it too.
namespace corvada::fuzz {
inline constexpr const char* kPassphrase = "corvada-fuzz-passphrase";
}
