# fish completion for kestrix-cli: its commands, each command's options and
# the values of --names and --hash.
set -l commands list info title extract audit dat split help

complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a list -d "List the games of a pack"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a info -d "Tell what each image is"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a title -d "Print the title of an iNES file"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a extract -d "Write games out as iNES files"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a audit -d "Tell which games of DATs are held"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a dat -d "Write a DAT of packs"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a split -d "Take multicarts apart into their games"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -a help -d "Print the usage"
complete -c kestrix-cli -n "not __fish_seen_subcommand_from $commands" -f -l version -d "Print the version"
complete -c kestrix-cli -s h -l help -d "Print the usage"

complete -c kestrix-cli -n "__fish_seen_subcommand_from list info audit split" -l json -d "One JSON object per row"
complete -c kestrix-cli -n "__fish_seen_subcommand_from info audit" -l image -d "Read single iNES files"
complete -c kestrix-cli -n "__fish_seen_subcommand_from info extract audit split" -l dat -r -F -d "A DAT file, archive or folder"
complete -c kestrix-cli -n "__fish_seen_subcommand_from audit" -l fixdat -r -F -d "Write a DAT of what is missing"
complete -c kestrix-cli -n "__fish_seen_subcommand_from dat" -l name -x -d "The DAT's name"
complete -c kestrix-cli -n "__fish_seen_subcommand_from info" -l hash -x -a "md5 sha256 sha1_headered" -d "More checksums"
complete -c kestrix-cli -n "__fish_seen_subcommand_from extract" -l all -d "Every row"
complete -c kestrix-cli -n "__fish_seen_subcommand_from extract" -l names -x -a "pack full dat" -d "How the files are named"
complete -c kestrix-cli -n "__fish_seen_subcommand_from extract" -l no-clobber -d "Leave files already there alone"
complete -c kestrix-cli -n "__fish_seen_subcommand_from extract" -l clean -d "Write each image as its header declares it"
complete -c kestrix-cli -n "__fish_seen_subcommand_from extract split" -l header -x -a "dat own none" -d "The header each file is written with"
complete -c kestrix-cli -n "__fish_seen_subcommand_from split" -l chips -r -F -d "A software list of CHR ROMs"
