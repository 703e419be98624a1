10 REM Sieve of Eratosthenes: the primes up to N, sieved R times over
20 N = 10000 : R = 10 : S = INT(SQR(N))
30 DIM F(10000)
40 FOR K = 1 TO R
50 FOR I = 2 TO N
60 F(I) = 0
70 NEXT I
80 FOR I = 2 TO S
90 IF F(I) <> 0 THEN 130
100 FOR J = I * I TO N STEP I
110 F(J) = 1
120 NEXT J
130 NEXT I
140 C = 0 : L = 0
150 FOR I = 2 TO N
160 IF F(I) = 0 THEN C = C + 1 : L = I
170 NEXT I
180 NEXT K
190 PRINT C
200 PRINT L
210 END
