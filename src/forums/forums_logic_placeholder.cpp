// Filled in by the subsystem's implementation.
