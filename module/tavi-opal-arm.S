@ The handheld's Opal block transforms: the samples of a block with coefficients,
@ straight from its two passes, for luma blocks of one to four columns and chroma
@ blocks of two to four. ARMv4T instructions, the old ARM procedure-call standard
@ (APCS) of the handheld's 2.4 kernel; the plain path's PackFromCoefficients
@ (tavi-opal-plain.h) is each routine's twin, and opal_paths_test holds them to it.
@
@ Why in ARM code: the compiler keeps the basis weights and the first pass in memory
@ and spends about a quarter of a block on it. Here the weights stay in registers, the
@ first pass goes to the stack a row at a time and comes back with one load multiple,
@ and the coefficients are cleared with store multiples once the block is known to be
@ in range. A block that leaves 0..255 is left as it came and goes to the plain path's
@ clamping (tavi_opal_arm_clamp_*, tavi-opal-arm.cpp).
@
@ Every routine:
@   void tavi_opal_arm_{luma,chroma}N(u32* coef, u32 last_extra, u8* out, s32 line);
@   on entry  r0  coef: the block's 16 coefficients by scan position, those of
@                 horizontal frequencies N and above zero
@             r1  last_extra: added to the accumulator of row 3, column 3
@             r2  out: word-aligned; a luma block's rows go to out + r * line, a
@                 chroma block's two lines of 8 bytes to out and out + line
@             r3  line
@   returns   nothing; in range, the samples stored and the coefficients cleared;
@             out of range, through the clamping routine of the same block, with r0-r3
@             as they came
@   clobbers  r0-r3, r12 (ip), the flags; 8 * N + 8 bytes of stack below sp
@   keeps     r4-r11, sp, lr (saved on entry, restored on return)
@ Inside: r4-r6 the weights Even, High and Low, r7 -High; r8-r12 and lr the pass's
@ values; r0 the coefficients' address through the first pass, then the samples ORed.
@ The stack holds the first pass in the order the second pass takes its rows, then the
@ coefficients' address and last_extra.

	.text
	.arm
	.align	2

	.equ	EVEN, 178		@ basis weights: frequencies 0 and 2 ...
	.equ	HIGH, 237		@ ... and 1 and 3
	.equ	LOW, 98

@ One column v of the first pass: coefficients (u, v) at scan positions p0-p3, row r's
@ value stored at slot qr * n + v.
	.macro	DOWN p0, p1, p2, p3, v, n, q0, q1, q2, q3
	ldr	r8, [r0, #4*\p0]
	ldr	r9, [r0, #4*\p2]
	ldr	r10, [r0, #4*\p1]
	ldr	r11, [r0, #4*\p3]
	add	r12, r8, r9
	sub	r8, r8, r9
	mul	r9, r12, r4		@ even0
	mul	r12, r8, r4		@ even1
	mul	r8, r10, r5
	mla	r8, r11, r6, r8		@ odd0
	mul	lr, r10, r6
	mla	lr, r11, r7, lr		@ odd1
	add	r10, r9, r8
	str	r10, [sp, #4*(\q0*\n+\v)]
	sub	r10, r9, r8
	str	r10, [sp, #4*(\q3*\n+\v)]
	add	r10, r12, lr
	str	r10, [sp, #4*(\q1*\n+\v)]
	sub	r10, r12, lr
	str	r10, [sp, #4*(\q2*\n+\v)]
	.endm

@ The first pass of n columns; the scan puts column 0 at positions 0, 2, 3, 9, column 1
@ at 1, 4, 8, 10, column 2 at 5, 7, 11, 14 and column 3 at 6, 12, 13, 15. Luma rows go
@ to the stack in order; chroma rows 0, 1, 3, 2, as their words take them.
	.macro	DOWN2 n, q0, q1, q2, q3
	DOWN	0, 2, 3, 9, 0, \n, \q0, \q1, \q2, \q3
	DOWN	1, 4, 8, 10, 1, \n, \q0, \q1, \q2, \q3
	.endm
	.macro	DOWN3 n, q0, q1, q2, q3
	DOWN2	\n, \q0, \q1, \q2, \q3
	DOWN	5, 7, 11, 14, 2, \n, \q0, \q1, \q2, \q3
	.endm
	.macro	DOWN4 n, q0, q1, q2, q3
	DOWN3	\n, \q0, \q1, \q2, \q3
	DOWN	6, 12, 13, 15, 3, \n, \q0, \q1, \q2, \q3
	.endm

@ The second pass of a row: its first-pass values popped, its samples times 2^15 left
@ in r9, r10, r12 and r11 (columns 0-3). With four columns, odd1 takes -High from r7,
@ or, where r7 holds a packed word, a multiply and a subtraction.
	.macro	ACROSS2
	ldmia	sp!, {r8, r9}
	mul	r10, r8, r4
	mul	r8, r9, r5
	mul	lr, r9, r6
	add	r9, r10, r8
	sub	r11, r10, r8
	sub	r12, r10, lr
	add	r10, r10, lr
	.endm
	.macro	EVEN_PAIR
	add	r12, r8, r10
	sub	r8, r8, r10
	mul	r10, r12, r4
	mul	r12, r8, r4
	.endm
	.macro	BUTTERFLY
	add	r9, r10, r8
	sub	r11, r10, r8
	add	r10, r12, lr
	sub	r12, r12, lr
	.endm
	.macro	ACROSS3
	ldmia	sp!, {r8, r9, r10}
	EVEN_PAIR
	mul	r8, r9, r5
	mul	lr, r9, r6
	BUTTERFLY
	.endm
	.macro	ACROSS4
	ldmia	sp!, {r8, r9, r10, r11}
	EVEN_PAIR
	mul	r8, r9, r5
	mla	r8, r11, r6, r8
	mul	lr, r9, r6
	mla	lr, r11, r7, lr
	BUTTERFLY
	.endm
	.macro	ACROSS4_NO_R7
	ldmia	sp!, {r8, r9, r10, r11}
	EVEN_PAIR
	mul	r8, r9, r5
	mla	r8, r11, r6, r8
	mul	lr, r9, r6
	mul	r9, r11, r5
	sub	lr, lr, r9
	BUTTERFLY
	.endm

@ The samples: each value shifted down to its sample and ORed into r0.
	.macro	SAMPLES
	mov	r9, r9, asr #15
	mov	r10, r10, asr #15
	mov	r12, r12, asr #15
	mov	r11, r11, asr #15
	orr	r0, r0, r9
	orr	r0, r0, r10
	orr	r0, r0, r12
	orr	r0, r0, r11
	.endm

@ A luma row: one word, stored and the place moved a line on; row 3 adds last_extra.
	.macro	LUMA_ROW across, last=0
	\across
	.if	\last
	add	r11, r11, r1
	.endif
	SAMPLES
	orr	r9, r9, r10, lsl #8
	orr	r9, r9, r12, lsl #16
	orr	r9, r9, r11, lsl #24
	str	r9, [r2], r3
	.endm

@ Chroma rows in pairs: the first of a pair fills bytes 0 and 2 of r1 (columns 0, 1)
@ and r7 (columns 2, 3), the second bytes 1 and 3; then both words go out. Row 3 adds
@ last_extra, from its slot past the row still on the stack and the address.
	.macro	CHROMA_LOW across, n, last=0
	\across
	.if	\last
	ldr	r8, [sp, #4*(\n+1)]
	add	r11, r11, r8
	.endif
	SAMPLES
	orr	r1, r9, r10, lsl #16
	orr	r7, r12, r11, lsl #16
	.endm
	.macro	CHROMA_HIGH across
	\across
	SAMPLES
	orr	r1, r1, r9, lsl #8
	orr	r1, r1, r10, lsl #24
	orr	r7, r7, r12, lsl #8
	orr	r7, r7, r11, lsl #24
	.endm

@ Before the first pass: the registers kept, the frame of 4 * n + 2 words, the
@ coefficients' address in it, and the weights.
	.macro	ENTER n
	stmfd	sp!, {r4-r11, lr}
	sub	sp, sp, #4*(4*\n+2)
	str	r0, [sp, #4*4*\n]
	mov	r4, #EVEN
	mov	r5, #HIGH
	mov	r6, #LOW
	mvn	r7, #HIGH-1
	.endm

@ After the second pass, the frame popped (r12 the coefficients' address, lr the slot
@ after it); in range, the coefficients cleared and the kept registers restored.
	.macro	LEAVE
	ldmia	sp!, {r12, lr}
	cmp	r0, #256
	movlo	r8, #0
	movlo	r9, #0
	movlo	r10, #0
	movlo	r11, #0
	stmloia	r12!, {r8, r9, r10, r11}
	stmloia	r12!, {r8, r9, r10, r11}
	stmloia	r12!, {r8, r9, r10, r11}
	stmloia	r12!, {r8, r9, r10, r11}
	ldmlofd	sp!, {r4-r11, pc}
	.endm

	.macro	ROUTINE name
	.global	\name
	.hidden	\name
	.type	\name, %function
\name:
	.endm

@ A luma block of N columns: rows a word each, a line apart.
	.macro	LUMA n, across
	ROUTINE	tavi_opal_arm_luma\n
	ENTER	\n
	DOWN\n	\n, 0, 1, 2, 3
	mov	r0, #0
	LUMA_ROW \across
	LUMA_ROW \across
	LUMA_ROW \across
	LUMA_ROW \across, 1
	LEAVE
	@ Out of range: r0 and r2 back to the coefficients and the block's first row.
	mov	r0, r12
	sub	r2, r2, r3, lsl #2
	ldmfd	sp!, {r4-r11, lr}
	b	tavi_opal_arm_clamp_luma\n
	.size	tavi_opal_arm_luma\n, .-tavi_opal_arm_luma\n
	.endm

@ A chroma block of N columns: two lines of 8 samples, line apart.
	.macro	CHROMA n, across
	ROUTINE	tavi_opal_arm_chroma\n
	ENTER	\n
	str	r1, [sp, #4*(4*\n+1)]
	DOWN\n	\n, 0, 1, 3, 2
	mov	r0, #0
	CHROMA_LOW \across, \n
	CHROMA_HIGH \across
	stmia	r2, {r1, r7}
	CHROMA_LOW \across, \n, 1
	CHROMA_HIGH \across
	add	r2, r2, r3
	stmia	r2, {r1, r7}
	LEAVE
	@ Out of range: r0-r2 back to the coefficients, last_extra and the first line.
	mov	r0, r12
	mov	r1, lr
	sub	r2, r2, r3
	ldmfd	sp!, {r4-r11, lr}
	b	tavi_opal_arm_clamp_chroma\n
	.size	tavi_opal_arm_chroma\n, .-tavi_opal_arm_chroma\n
	.endm

	LUMA	2, ACROSS2
	LUMA	3, ACROSS3
	LUMA	4, ACROSS4
	CHROMA	2, ACROSS2
	CHROMA	3, ACROSS3
	CHROMA	4, ACROSS4_NO_R7

@ A luma block of one column: its rows' four samples alike, but for the last of row 3.
@ The first pass takes the basis weights times Even, so that it gives the accumulators
@ themselves. Same contract as above; in range r0-r3 as they came. Measured with the
@ ARM count, Opal 352x288 level 1 planar: 22.96 instructions a pixel with this code,
@ 23.10 with the compiler's.
	.equ	EVEN_EVEN, EVEN*EVEN	@ below 2^16: its high byte shifted, then its low byte
	.equ	EVEN_HIGH, EVEN*HIGH
	.equ	EVEN_LOW, EVEN*LOW
	ROUTINE	tavi_opal_arm_luma1
	stmfd	sp!, {r4-r11, lr}
	mov	r4, #EVEN_EVEN & 0xFF00
	add	r4, r4, #EVEN_EVEN & 0xFF
	mov	r5, #EVEN_HIGH & 0xFF00
	add	r5, r5, #EVEN_HIGH & 0xFF
	mov	r6, #EVEN_LOW & 0xFF00
	add	r6, r6, #EVEN_LOW & 0xFF
	rsb	r7, r5, #0
	ldr	r8, [r0]
	ldr	r9, [r0, #4*3]
	ldr	r10, [r0, #4*2]
	ldr	r11, [r0, #4*9]
	add	r12, r8, r9
	sub	r8, r8, r9
	mul	r9, r12, r4
	mul	r12, r8, r4
	mul	r8, r10, r5
	mla	r8, r11, r6, r8
	mul	lr, r10, r6
	mla	lr, r11, r7, lr
	add	r10, r9, r8		@ row 0
	sub	r11, r9, r8		@ row 3
	add	r9, r12, lr		@ row 1
	sub	r4, r12, lr		@ row 2
	add	r8, r11, r1		@ row 3's last
	mov	r10, r10, asr #15
	mov	r9, r9, asr #15
	mov	r4, r4, asr #15
	mov	r11, r11, asr #15
	mov	r8, r8, asr #15
	orr	r12, r10, r9
	orr	r12, r12, r4
	orr	r12, r12, r11
	orr	r12, r12, r8
	cmp	r12, #256
	bhs	1f
	orr	r10, r10, r10, lsl #8
	orr	r10, r10, r10, lsl #16
	str	r10, [r2]
	orr	r9, r9, r9, lsl #8
	orr	r9, r9, r9, lsl #16
	str	r9, [r2, r3]
	add	r5, r2, r3, lsl #1
	orr	r4, r4, r4, lsl #8
	orr	r4, r4, r4, lsl #16
	str	r4, [r5]
	orr	r11, r11, r11, lsl #8	@ three samples of row 3, then its last
	orr	r11, r11, r11, lsl #8
	orr	r11, r11, r8, lsl #24
	str	r11, [r5, r3]
	mov	r8, #0
	str	r8, [r0]
	str	r8, [r0, #4*2]
	str	r8, [r0, #4*3]
	str	r8, [r0, #4*9]
	ldmfd	sp!, {r4-r11, pc}
1:	ldmfd	sp!, {r4-r11, lr}
	b	tavi_opal_arm_clamp_luma1
	.size	tavi_opal_arm_luma1, .-tavi_opal_arm_luma1

	.section .note.GNU-stack, "", %progbits
