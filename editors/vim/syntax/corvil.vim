" Syntax of corvil help sources (.hls): directive lines, comments, links with their hidden
" arguments, colour changes and text memories.
if exists('b:current_syntax')
  finish
endif

" Directive keywords are matched in any letter case, as the compiler reads them.
syntax case ignore

" In-text directives: a link "~(NAME[,n][+])" with its text up to the closing "~", the hidden
" argument "[...]" of a SPECIAL link, colour changes "~C(n[,m])" and text memory uses.
syntax match corvilColour "\~c(\d*\%(,\d*\)\=)\="
syntax match corvilMemory "!!([^)]*)"
syntax match corvilHidden "\%(\~(special,24[6-9])\)\@<=\[[^\]]*\]" contained
syntax region corvilLinkText matchgroup=corvilLink start="\~(\%([a-z0-9]*\%(,\d*\)\=+\=)\)\=" end="\~\|$" oneline keepend contains=corvilHidden,corvilColour,corvilMemory

" Directive lines: "!" and a keyword at the start of the line, text memory definitions and
" comments. Later items win where they start at the same column.
syntax match corvilDirective "^!\%(if\ze \|else\|endif\|include\|category\|end\.\|define\ze \|window\|colors\|border\|page\|overlay\|delay\|autopage\)" nextgroup=corvilArguments
syntax match corvilArguments ".*$" contained contains=corvilMemory,corvilString
syntax match corvilString +"[^"]*"\=+ contained contains=corvilMemory
syntax match corvilMemoryDefinition "^!![^=]*" nextgroup=corvilArguments
syntax match corvilComment "^!\.\%(.*\)$"
syntax match corvilComment "^!rem.*$"

highlight default link corvilDirective Statement
highlight default link corvilComment Comment
highlight default link corvilLink Identifier
highlight default link corvilLinkText Underlined
highlight default link corvilHidden Special
highlight default link corvilColour Constant
highlight default link corvilMemory PreProc
highlight default link corvilMemoryDefinition Define
highlight default link corvilString String

let b:current_syntax = 'corvil'
