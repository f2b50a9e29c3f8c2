@ Whether an out-of-line ARM routine of the module keeps the registers that the old
@ ARM procedure-call standard (and the EABI alike) has a routine keep: r4-r11 and sp.
@
@   u32 arm_registers_changed(void (*routine)(u32*, u32, u8*, s32),
@                             u32* coef, u32 last_extra, u8* out, s32 line);
@   on entry  r0 routine, r1-r3 its first three arguments, [sp] its fourth
@   returns   bit n set for each of r4-r11 that came back changed, bit 13 for sp
@   clobbers  r0-r3, r12 (ip), the flags
@   keeps     r4-r11, sp, lr
@ The routine is called with its four arguments in r0-r3 and r4-r11 holding values it
@ has no reason to make.

@ Bit n of r0 set when register rn does not hold `value`.
	.macro	KEPT n, value
	ldr	ip, =\value
	cmp	r\n, ip
	orrne	r0, r0, #1 << \n
	.endm

	.text
	.arm
	.align	2
	.global	arm_registers_changed
	.type	arm_registers_changed, %function
arm_registers_changed:
	stmfd	sp!, {r4-r11, lr}
	sub	sp, sp, #4		@ sp stays 8-aligned for the call
	str	sp, [sp]		@ sp as the routine must leave it
	mov	ip, r0
	mov	r0, r1
	mov	r1, r2
	mov	r2, r3
	ldr	r3, [sp, #4*10]		@ the fourth argument, above the ten words pushed
	ldr	r4, =0x44a4c404
	ldr	r5, =0x55a5c505
	ldr	r6, =0x66a6c606
	ldr	r7, =0x77a7c707
	ldr	r8, =0x88a8c808
	ldr	r9, =0x99a9c909
	ldr	r10, =0xaaaaca0a
	ldr	r11, =0xbbabcb0b
	mov	lr, pc
	mov	pc, ip
	mov	r0, #0
	KEPT	4, 0x44a4c404
	KEPT	5, 0x55a5c505
	KEPT	6, 0x66a6c606
	KEPT	7, 0x77a7c707
	KEPT	8, 0x88a8c808
	KEPT	9, 0x99a9c909
	KEPT	10, 0xaaaaca0a
	KEPT	11, 0xbbabcb0b
	ldr	ip, [sp]
	cmp	ip, sp
	orrne	r0, r0, #1 << 13
	add	sp, sp, #4
	ldmfd	sp!, {r4-r11, pc}
	.ltorg
	.size	arm_registers_changed, .-arm_registers_changed

	.section .note.GNU-stack, "", %progbits
