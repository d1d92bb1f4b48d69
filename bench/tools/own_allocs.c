// Counts the C++ heap allocations (operator new) made by code inside the main program, leaving out
// the drivers and libraries it loads (Mesa, LLVM); prints the count when the process ends.
// Built and preloaded by scripts/bench: LD_PRELOAD=own_allocs.so ringduel ...
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uintptr_t g_start = UINTPTR_MAX, g_end = 0;
static long g_count = 0;
static void* (*g_new)(size_t) = 0;
static void* (*g_newArray)(size_t) = 0;

// The first object dl_iterate_phdr reports is the main program.
static int mainProgram(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  (void)data;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* p = &info->dlpi_phdr[i];
    if (p->p_type != PT_LOAD || !(p->p_flags & PF_X)) continue;
    uintptr_t a = info->dlpi_addr + p->p_vaddr;
    if (a < g_start) g_start = a;
    if (a + p->p_memsz > g_end) g_end = a + p->p_memsz;
  }
  return 1;
}

static void count(void* caller) {
  if (g_end == 0) dl_iterate_phdr(mainProgram, 0);
  uintptr_t c = (uintptr_t)caller;
  if (c >= g_start && c < g_end) ++g_count;
}

void* _Znwm(size_t n) {
  if (!g_new) g_new = (void* (*)(size_t))dlsym(RTLD_NEXT, "_Znwm");
  count(__builtin_return_address(0));
  return g_new(n);
}

void* _Znam(size_t n) {
  if (!g_newArray) g_newArray = (void* (*)(size_t))dlsym(RTLD_NEXT, "_Znam");
  count(__builtin_return_address(0));
  return g_newArray(n);
}

__attribute__((destructor)) static void report(void) { fprintf(stderr, "own_allocations %ld\n", g_count); }
