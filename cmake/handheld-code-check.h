/* Included into every compile of the handheld build (see handheld-code.cmake): the
   handheld's processor runs ARMv4T code in ARM state and has no floating point. */
#if !defined(__arm__) || defined(__thumb__) || __ARM_ARCH != 4 || !defined(__ARM_ARCH_4T__)
#error "the handheld build must generate ARMv4T code in ARM state (-march=armv4t -marm)"
#endif
#if !defined(__SOFTFP__)
#error "the handheld has no floating point unit: the handheld build needs -mfloat-abi=soft"
#endif
