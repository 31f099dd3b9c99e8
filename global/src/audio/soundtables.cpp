// The generated tables of the program being built (see soundtables.h).
#if TZ_RELEASE
#include "soundtables_release.cpp"
#else
#include "soundtables_dev.cpp"
#endif
