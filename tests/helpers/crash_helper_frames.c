/* Built without unwind tables, so that the crash reporter has to follow the
   frame pointers. */

void CrashWithDownwardFrameChain(void)
{
#if defined(__x86_64__)
    /* A frame whose saved frame pointer lies below it ends the walk there. */
    static unsigned long frames[4];
    frames[2] = (unsigned long)&frames[0];
    frames[3] = 0x1234;
    __asm__ volatile("mov %0, %%rbp\n\tmovl $0, 0" : : "r"(&frames[2]) : "memory");
#else
    *(volatile int*)0 = 0;
#endif
}
