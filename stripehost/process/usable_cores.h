// The cores this process may run on: under taskset, a cgroup's cpuset or a
// container's limit that is fewer than the machine has, and a worker per
// core of the machine would only share them and hold more frames.
#pragma once

// At least 1.
unsigned usableCores();
