// Symbol visibility of the core runtime, which is built into the drawing library.
#ifndef CORE_EXPORT_H
#define CORE_EXPORT_H

#if defined(DRAWING_STATIC)
#define CORE_API
#elif defined(_WIN32)
#if defined(DRAWING_BUILDING)
#define CORE_API __declspec(dllexport)
#else
#define CORE_API __declspec(dllimport)
#endif
#else
#define CORE_API __attribute__((visibility("default")))
#endif

#endif  // CORE_EXPORT_H
