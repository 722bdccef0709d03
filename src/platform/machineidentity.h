#pragma once
#include <string>

namespace corvada {

// Stable identity of this computer: MD5 hex of (disk serial text + machine GUID text + salt).
// On Linux the disk serial comes from the first disk's serial number (sysfs or lsblk started
// without a shell) and the machine GUID from /etc/machine-id, read only when the serial is empty.
std::string computeMachineIdentity();

// The two sources on their own: the first disk's serial number (trimmed; "" when none can be
// read) and the machine id (trimmed; "" when missing).
std::string diskSerialText();
std::string machineGuidText();

// The digest rule on its own, for tests and tools.
std::string machineIdentityOf(const std::string& diskSerialText, const std::string& machineGuidText,
                              const std::string& salt);

}  // namespace corvada
