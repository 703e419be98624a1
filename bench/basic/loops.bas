10 REM Nested FOR loops with arithmetic
20 S = 0 : T = 0
30 FOR I = 1 TO 240
40 FOR J = 1 TO 240
50 S = S + (I * J + I - J) MOD 13
60 T = T + I / J - INT(I / J)
70 NEXT J
80 NEXT I
90 PRINT S
100 PRINT INT(T * 10)
110 END
