" Help sources of the corvil kit (.hls) have the filetype corvil.
autocmd BufNewFile,BufRead *.hls,*.HLS set filetype=corvil
" A help source is UTF-8 or code page 437, as the compiler reads it: a file that is not valid
" UTF-8 is read and written as code page 437, so its box characters show as such (and a
" language server is sent the characters the compiler sees).
autocmd BufReadPre *.hls,*.HLS let s:corvil_encodings = &fileencodings
      \ | set fileencodings=ucs-bom,utf-8,cp437
autocmd BufReadPost *.hls,*.HLS if exists('s:corvil_encodings')
      \ | let &fileencodings = s:corvil_encodings | unlet s:corvil_encodings | endif
