// How many threads OpenImageIO's codecs take for a file. Its TIFF reader
// and OpenEXR decode and encode on pools shared by every file of the
// process, whatever threads a file is given: a batch of a file per core
// would queue all its files' pieces on them and wait for each other.
#pragma once

// threads: those one file may use, the same for every file of a batch.
// At one, each file's codec works in its caller's thread alone.
void useCodecThreads(unsigned threads);
